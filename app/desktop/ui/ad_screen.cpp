#include "app/desktop/ui/ad_screen.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "engine/ads/networks.h"
#include "engine/core/world.h"

namespace desktop {
namespace {

constexpr float kBannerHeight = 50.0f; // reference pixels (a phone banner)

ImU32 rgba(float r, float g, float b, float a) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a));
}

void centredText(ImDrawList* list, ImFont* font, float pixels, glm::vec2 centre, ImU32 colour,
                 const std::string& text) {
    // Measured without wrapping, then shifted by half its size, because AddText places text by its
    // top left corner.
    const ImVec2 size = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, text.c_str());
    list->AddText(font, pixels, ImVec2(centre.x - size.x / 2, centre.y - size.y / 2), colour, text.c_str());
}

} // namespace

void AdScreen::takeOver(engine::World& world) {
    world.adNetworks().setAutoClose(false);
}

void AdScreen::release(engine::World& world) {
    world.adNetworks().setAutoClose(true);
}

void AdScreen::draw(engine::World& world, glm::vec2 screen, ImFont* font) {
    if (!font) font = ImGui::GetFont();
    auto& ads = world.adNetworks();
    // Banners sit over the game's UI and under the inspector; a full-screen ad covers everything.
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const float scale = engine::uiScale(screen);
    // The text stops shrinking at 13.5 pixels, so it stays readable in a small window.
    const float text = 18.0f * std::max(scale, 0.75f);

    for (const auto& banner : ads.bannersOnScreen()) {
        const float h = kBannerHeight * scale;
        // Every position other than Bottom is drawn at the top edge.
        const float y = banner.position == engine::AdPosition::Bottom ? screen.y - h : 0.0f;
        // At scale 1 a screen 1920 wide gets a banner of 728 starting at x 596; a screen narrower
        // than 728 is filled from side to side.
        const float w = std::min(screen.x, 728.0f * scale);
        const float x = (screen.x - w) / 2;
        list->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), rgba(0.96f, 0.96f, 0.9f, 0.97f));
        list->AddRect(ImVec2(x, y), ImVec2(x + w, y + h), rgba(0.3f, 0.3f, 0.3f, 1), 0, 0, 2);
        centredText(list, font, text, {x + w / 2, y + h / 2}, rgba(0.15f, 0.15f, 0.15f, 1),
                    "Test banner: " + banner.network + " " + banner.id);
    }

    const engine::FullScreenAd* ad = ads.fullScreenAd();
    fullScreen_ = ad != nullptr;
    if (!ad) return;
    // The foreground list is drawn after all ImGui windows, which is what puts the ad above the
    // inspector.
    list = ImGui::GetForegroundDrawList();
    list->AddRectFilled(ImVec2(0, 0), ImVec2(screen.x, screen.y), rgba(0.1f, 0.12f, 0.2f, 1));
    const glm::vec2 mid = screen * 0.5f;
    centredText(list, font, 40.0f * scale, mid - glm::vec2{0, 60 * scale}, rgba(1, 1, 1, 1), "Test ad");
    centredText(list, font, 22.0f * scale, mid, rgba(0.85f, 0.85f, 0.9f, 1), ad->label);
    const float s = 56.0f * scale;
    // At scale 1 on a screen 1280 wide, s is 56 and the button spans x 1201.6 to 1257.6 and y 22.4
    // to 78.4. It is kept for handle(), which sees the next input.
    close_ = {{screen.x - s * 1.4f, s * 0.4f}, {screen.x - s * 0.4f, s * 1.4f}};
    list->AddRectFilled(ImVec2(close_.min.x, close_.min.y), ImVec2(close_.max.x, close_.max.y),
                        rgba(0.9f, 0.9f, 0.9f, 1), s * 0.5f);
    const glm::vec2 c = close_.centre();
    const float k = s * 0.22f;
    list->AddLine(ImVec2(c.x - k, c.y - k), ImVec2(c.x + k, c.y + k), rgba(0.1f, 0.1f, 0.1f, 1), 4 * scale);
    list->AddLine(ImVec2(c.x - k, c.y + k), ImVec2(c.x + k, c.y - k), rgba(0.1f, 0.1f, 0.1f, 1), 4 * scale);
    centredText(list, font, 18.0f * scale, {mid.x, screen.y - 40 * scale}, rgba(0.7f, 0.7f, 0.8f, 1),
                "Close it with the button at the top right (or Escape)");
}

// Returns true for as long as a full-screen ad is up, whether or not this input closes it, so the
// caller can tell that the input belongs to the ad.
bool AdScreen::handle(engine::World& world, const InputState& input) {
    auto& ads = world.adNetworks();
    if (!ads.fullScreenOnScreen()) {
        // Forgets the last ad, so a press cannot close a new one at the old button before draw()
        // has shown it.
        fullScreen_ = false;
        return false;
    }
    // The close button is where the last drawn frame put it; before any frame showed the ad there
    // is nothing to press yet.
    bool close = input.closePressed || (input.pointerPressed && close_.contains(input.pointer));
    for (std::size_t i = 0; i < input.touchCount; ++i)
        close = close || (input.touches[i].pressed && close_.contains(input.touches[i].at));
    if (fullScreen_ && close) ads.closeFullScreen();
    return true;
}

} // namespace desktop
