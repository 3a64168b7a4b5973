#pragma once
// What a player shows and takes in, whatever the platform: the 3D view, the game's UI and the ad
// screens drawn on the surface the platform gives it, and the platform's input events mapped onto
// the ad screens, the buttons and the touch rig. A platform opens its window or canvas with a
// current GL context, fills an InputState each frame, and calls handle() between frames and
// draw() in the picture it passes to World::runFrame for the last frame due (app/player/frame_pacer.h);
// its own extras (the desktop's inspector) draw after.
#include <filesystem>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "app/player/input.h"
#include "app/player/render/scene_renderer.h"
#include "app/player/ui/ad_screen.h"
#include "app/player/ui/draw_list.h"
#include "app/player/ui/font.h"
#include "app/player/ui/overlay.h"
#include "app/player/ui/ui_renderer.h"

namespace engine {
class World;
}

namespace player {

// The size of what is drawn on, in pixels.
struct Surface {
    int width = 0;
    int height = 0;
};

class GameView {
public:
    // Reads the font from the resource folder and sets up GL; false with the reason in `error`.
    bool init(const std::filesystem::path& assets, std::string& error);
    // Between frames.
    void handle(engine::World& world, const InputState& input);
    void draw(engine::World& world, Surface surface);

    // A person closes full-screen ads here; a scenario keeps the networks' own closing.
    void takeOverAds(engine::World& world) { ads_.takeOver(world); }
    void releaseAds(engine::World& world) { ads_.release(world); }

    // A touch screen's words name no keys; the desktop's name them.
    void setTouchScreen(bool touch);

    // A save that failed is told over the game for a few seconds, and no more once that file is
    // written again (the platform passes the data folder's written / not-written hooks here).
    void saveFailed(const std::filesystem::path& file, const std::string& why);
    void saved(const std::filesystem::path& file);
    // What the player is told now; empty when nothing.
    const std::string& notice() const { return notice_; }

    const Overlay& overlay() const { return overlay_; }
    // What the last drawn frame asked of GL: draw calls, triangles, state changes.
    const FrameStats& frameStats() const { return gl_.stats(); }
    const AdScreen& adScreen() const { return ads_; }

private:
    void turnView(engine::World& world, glm::vec2 dragPixels, float keys);

    void drawNotice(glm::vec2 screen);

    glm::vec2 screen_{1.0f}; // the surface last drawn on
    std::filesystem::path noticeFile_;
    std::string notice_;
    double noticeSince_ = -1.0; // game time when it was first drawn
    Font font_;
    std::unique_ptr<DrawList> list_;
    GlState gl_;
    SceneRenderer scene_;
    UiRenderer ui_;
    Overlay overlay_;
    AdScreen ads_;
};

} // namespace player
