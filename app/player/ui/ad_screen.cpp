/*
 * Draws the ad networks' banners and full-screen ad into a DrawList, and turns presses into
 * closing that ad. draw() keeps the close button's rectangle and whether it showed a full-screen
 * ad; handle() reads both, so a press counts only against a button that was drawn. takeOver()
 * switches the networks' own closing off for that time and release() switches it on again.
 */
#include "app/player/ui/ad_screen.h"

#include <algorithm>
#include <string>

#include "app/player/ui/font.h"
#include "engine/ads/networks.h"
#include "engine/core/world.h"

namespace player {
namespace {

constexpr float kBannerHeight = 50.0f; // reference pixels (a phone banner)

glm::vec4 rgba(float r, float g, float b, float a) {
    return {r, g, b, a};
}

void centredText(DrawList& list, float pixels, glm::vec2 centre, glm::vec4 colour, const std::string& text) {
    const glm::vec2 size = list.font().measure(text, pixels, 0.0f);
    // text() takes the top left corner, so half the measured size is taken off the centre.
    list.text(centre - size * 0.5f, pixels, colour, text);
}

} // namespace

void AdScreen::takeOver(engine::World& world) {
    world.adNetworks().setAutoClose(false);
}

void AdScreen::release(engine::World& world) {
    world.adNetworks().setAutoClose(true);
}

void AdScreen::draw(engine::World& world, glm::vec2 screen, DrawList& list) {
    auto& ads = world.adNetworks();
    // Banners sit over the game's UI; a full-screen ad covers everything of the game.
    const float scale = engine::uiScale(screen);
    // The banner's text stops shrinking at 13.5 pixels, while its strip goes on scaling.
    const float text = 18.0f * std::max(scale, 0.75f);

    for (const auto& banner : ads.bannersOnScreen()) {
        const float h = kBannerHeight * scale;
        const float y = banner.position == engine::AdPosition::Bottom ? screen.y - h : 0.0f;
        // At scale 1 a window 1280 wide gets a strip of 728 starting at x = 276; one 400 wide is
        // filled from side to side.
        const float w = std::min(screen.x, 728.0f * scale);
        const float x = (screen.x - w) / 2;
        list.rect({x, y}, {x + w, y + h}, rgba(0.96f, 0.96f, 0.9f, 0.97f));
        list.rectOutline({x, y}, {x + w, y + h}, rgba(0.3f, 0.3f, 0.3f, 1), 2);
        centredText(list, text, {x + w / 2, y + h / 2}, rgba(0.15f, 0.15f, 0.15f, 1),
                    "Test banner: " + banner.network + " " + banner.id);
    }

    const engine::FullScreenAd* ad = ads.fullScreenAd();
    fullScreen_ = ad != nullptr;
    if (!ad) return;
    list.rect({0, 0}, screen, rgba(0.1f, 0.12f, 0.2f, 1));
    const glm::vec2 mid = screen * 0.5f;
    centredText(list, 40.0f * scale, mid - glm::vec2{0, 60 * scale}, rgba(1, 1, 1, 1), "Test ad");
    centredText(list, 22.0f * scale, mid, rgba(0.85f, 0.85f, 0.9f, 1), ad->label);
    const float s = 56.0f * scale;
    // At scale 1 the button is 56 pixels square, 22.4 from the top and right edges.
    close_ = {{screen.x - s * 1.4f, s * 0.4f}, {screen.x - s * 0.4f, s * 1.4f}};
    list.rect(close_.min, close_.max, rgba(0.9f, 0.9f, 0.9f, 1), s * 0.5f);
    const glm::vec2 c = close_.centre();
    const float k = s * 0.22f;
    list.line({c.x - k, c.y - k}, {c.x + k, c.y + k}, rgba(0.1f, 0.1f, 0.1f, 1), 4 * scale);
    list.line({c.x - k, c.y + k}, {c.x + k, c.y - k}, rgba(0.1f, 0.1f, 0.1f, 1), 4 * scale);
    centredText(list, 18.0f * scale, {mid.x, screen.y - 40 * scale}, rgba(0.7f, 0.7f, 0.8f, 1),
                "Close it with the button at the top right (or Escape)");
}

bool AdScreen::handle(engine::World& world, const InputState& input) {
    auto& ads = world.adNetworks();
    if (!ads.fullScreenOnScreen()) {
        // Forgetting the drawn ad here keeps the old button rectangle from closing the next ad
        // before draw() has shown it.
        fullScreen_ = false;
        return false;
    }
    // The close button is where the last drawn frame put it; before any frame showed the ad there
    // is nothing to press yet.
    bool close = input.closePressed || (input.pointerPressed && close_.contains(input.pointer));
    for (std::size_t i = 0; i < input.touchCount; ++i)
        close = close || (input.touches[i].pressed && close_.contains(input.touches[i].at));
    if (fullScreen_ && close) ads.closeFullScreen();
    // True even when nothing was pressed: the ad being up is what keeps input from the game.
    return true;
}

} // namespace player
