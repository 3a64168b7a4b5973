/*
 * Carries the game through a shown frame. Input passes from the top layer down: the ads, then the
 * overlay, then the shown camera. Drawing runs the other way, the 3D scene first and then one 2D
 * list holding overlay, notice and ads. draw() leaves the surface size in screen_ for the next
 * handle() to scale drags by, and it needs the list that a successful init() builds.
 */
#include "app/player/game_view.h"

#include "app/player/render/camera_select.h"
#include "engine/core/world.h"
#include "engine/motion/shown_camera.h"
#include "engine/ui/layout.h"

namespace player {

bool GameView::init(const std::filesystem::path& assets, std::string& error) {
    if (!font_.load(assets / "fonts" / "DejaVuSans.ttf", error)) return false;
    list_ = std::make_unique<DrawList>(font_);
    return scene_.init(error) && ui_.init(font_, error);
}

void GameView::setTouchScreen(bool touch) {
    ads_.setTouchScreen(touch);
    overlay_.setTouchScreen(touch);
}

void GameView::handle(engine::World& world, const InputState& input) {
    // A full-screen ad takes all input.
    const bool adUp = ads_.handle(world, input);
    overlay_.handle(input, adUp);
    // lookDrag() is read after overlay_.handle() has had this frame's input; both drags are in
    // pixels, so they add up.
    if (!adUp && !input.uiWantsPointer) turnView(world, overlay_.lookDrag() + input.lookDrag, input.lookKeys);
}

// A drag on free screen or with the right button, and the turn keys, turn the shown camera.
void GameView::turnView(engine::World& world, glm::vec2 dragPixels, float keys) {
    if (dragPixels == glm::vec2{0.0f} && keys == 0.0f) return;
    constexpr float kKeyTurn = 120.0f; // degrees a second
    // A drag counts as a share of the view: 96 pixels across a width of 960 turn by 0.1. The floor
    // of 1 avoids dividing by zero on an empty surface.
    engine::turnShownCamera(world, dragPixels / glm::max(screen_, glm::vec2{1.0f}),
                            keys * kKeyTurn * static_cast<float>(world.frameStep()));
}

void GameView::draw(engine::World& world, Surface surface) {
    world.noteFrameDrawn();
    world.setViewSize(static_cast<float>(surface.width), static_cast<float>(surface.height));
    const auto camera = activeCamera(world);
    gl_.beginFrame();
    scene_.render(world, camera ? &*camera : nullptr, surface.width, surface.height, gl_);
    const glm::vec2 screen{static_cast<float>(surface.width), static_cast<float>(surface.height)};
    screen_ = screen;
    list_->clear();
    overlay_.draw(world, screen, *list_);
    if (!notice_.empty()) {
        constexpr double kNoticeSeconds = 10.0;
        // The clock starts at the first draw, not at the failure: first drawn at 42 s, the band is
        // gone from 52 s on. notice_ itself stays set until saved() clears it.
        if (noticeSince_ < 0.0) noticeSince_ = world.time();
        if (world.time() - noticeSince_ < kNoticeSeconds) drawNotice(screen);
    }
    ads_.draw(world, screen, *list_);
    ui_.draw(*list_, surface.width, surface.height, gl_);
}

void GameView::saveFailed(const std::filesystem::path& file, const std::string& why) {
    noticeFile_ = file;
    noticeSince_ = -1.0;
    const bool progress = file.filename() == "GameDataFile.bin";
    notice_ = std::string(progress ? "Your progress" : "Your settings") + " could not be saved (" + why +
              "). The game keeps " + (progress ? "it" : "them") +
              " while it runs and tries again at the next save.";
}

void GameView::saved(const std::filesystem::path& file) {
    // One notice is held at a time, so writing some other file leaves it standing.
    if (file == noticeFile_) notice_.clear();
}

// A red band near the top, over the game's UI and under the ads, its text wrapped to the view.
void GameView::drawNotice(glm::vec2 screen) {
    const float scale = engine::uiScale(screen);
    // Text stops shrinking at a scale of 0.75 (16.5 pixels), while the padding follows the real
    // scale.
    const float pixels = 22.0f * std::max(scale, 0.75f);
    const float wrap = screen.x * 0.8f;
    const glm::vec2 size = list_->font().measure(notice_, pixels, wrap);
    const glm::vec2 pad = glm::vec2{16.0f, 10.0f} * scale;
    const glm::vec2 at{(screen.x - size.x) / 2, screen.y * 0.14f};
    list_->rect(at - pad, at + size + pad, {0.6f, 0.12f, 0.12f, 0.94f}, 8.0f * scale);
    list_->text(at, pixels, {1, 1, 1, 1}, notice_, wrap);
}

} // namespace player
