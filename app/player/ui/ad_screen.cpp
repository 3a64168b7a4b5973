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

namespace {

// The little "Ad" badge that marks a card as an advertisement, its top left corner at `at`.
void adBadge(DrawList& list, glm::vec2 at, float scale) {
    const float pixels = 18.0f * scale;
    const glm::vec2 size = list.font().measure("Ad", pixels, 0.0f) + glm::vec2{14.0f, 6.0f} * scale;
    list.rect(at, at + size, rgba(0.98f, 0.78f, 0.2f, 1), 4.0f * scale);
    list.text(at + glm::vec2{7.0f, 3.0f} * scale, pixels, rgba(0.1f, 0.1f, 0.1f, 1), "Ad");
}

// What the player is told a full-screen ad is; never its network's placement identifier.
const char* kindText(const engine::FullScreenAd& ad) {
    return ad.kind == "interstitial" ? "An advertisement would show here"
                                     : "A video advertisement would play here";
}

} // namespace

engine::PixelRect bannerStrip(glm::vec2 screen, bool atBottom) {
    const float scale = engine::uiScale(screen);
    const float h = kBannerHeight * scale;
    const float w = std::min(screen.x, 728.0f * scale);
    const float x = (screen.x - w) / 2;
    const float y = atBottom ? screen.y - h : 0.0f;
    return {{x, y}, {x + w, y + h}};
}

void AdScreen::draw(engine::World& world, glm::vec2 screen, DrawList& list) {
    auto& ads = world.adNetworks();
    // Banners sit over the game's UI; a full-screen ad covers everything of the game.
    const float scale = engine::uiScale(screen);
    const float text = 18.0f * std::max(scale, 0.75f);

    for (const auto& banner : ads.bannersOnScreen()) {
        const engine::PixelRect strip = bannerStrip(screen, banner.position == engine::AdPosition::Bottom);
        const float x = strip.min.x, y = strip.min.y, w = strip.size().x, h = strip.size().y;
        list.rect({x, y}, {x + w, y + h}, rgba(0.96f, 0.96f, 0.9f, 0.97f));
        list.rectOutline({x, y}, {x + w, y + h}, rgba(0.3f, 0.3f, 0.3f, 1), 2);
        adBadge(list, {x + 6.0f * scale, y + 6.0f * scale}, scale);
        centredText(list, text, {x + w / 2, y + h / 2}, rgba(0.15f, 0.15f, 0.15f, 1), "Test banner");
    }

    const engine::FullScreenAd* ad = ads.fullScreenAd();
    fullScreen_ = ad != nullptr;
    if (!ad) return;
    // The game dimmed behind a card that reads as an ad: its badge, what it is, a close button in
    // its top right corner.
    list.rect({0, 0}, screen, rgba(0.05f, 0.06f, 0.1f, 0.96f));
    const glm::vec2 mid = screen * 0.5f;
    const glm::vec2 half = glm::min(glm::vec2{520.0f, 300.0f} * scale, screen * 0.47f);
    const glm::vec2 cardMin = mid - half, cardMax = mid + half;
    list.rect(cardMin, cardMax, rgba(0.95f, 0.95f, 0.97f, 1), 14.0f * scale);
    adBadge(list, cardMin + glm::vec2{14.0f * scale}, scale);
    centredText(list, 44.0f * scale, mid - glm::vec2{0, 50 * scale}, rgba(0.12f, 0.14f, 0.22f, 1), "Test ad");
    centredText(list, 24.0f * scale, mid + glm::vec2{0, 10 * scale}, rgba(0.3f, 0.32f, 0.4f, 1),
                kindText(*ad));
    centredText(list, 20.0f * scale, {mid.x, cardMax.y - 40 * scale}, rgba(0.4f, 0.42f, 0.5f, 1),
                touchScreen_ ? "Close it with the button at the top right"
                             : "Close it with the button at the top right (or Escape)");
    const float s = 56.0f * scale;
    close_ = {{cardMax.x - s * 1.2f, cardMin.y + s * 0.2f}, {cardMax.x - s * 0.2f, cardMin.y + s * 1.2f}};
    list.rect(close_.min, close_.max, rgba(0.2f, 0.22f, 0.3f, 1), s * 0.5f);
    const glm::vec2 c = close_.centre();
    const float k = s * 0.22f;
    list.line({c.x - k, c.y - k}, {c.x + k, c.y + k}, rgba(1, 1, 1, 1), 4 * scale);
    list.line({c.x - k, c.y + k}, {c.x + k, c.y - k}, rgba(1, 1, 1, 1), 4 * scale);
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
