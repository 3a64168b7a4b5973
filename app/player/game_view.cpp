#include "app/player/game_view.h"

#include "app/player/render/camera_select.h"
#include "engine/core/world.h"
#include "engine/motion/shown_camera.h"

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
    if (!adUp && !input.uiWantsPointer) turnView(world, overlay_.lookDrag() + input.lookDrag, input.lookKeys);
}

// A drag on free screen or with the right button, and the turn keys, turn the shown camera.
void GameView::turnView(engine::World& world, glm::vec2 dragPixels, float keys) {
    if (dragPixels == glm::vec2{0.0f} && keys == 0.0f) return;
    constexpr float kKeyTurn = 120.0f; // degrees a second
    engine::turnShownCamera(world, dragPixels / glm::max(screen_, glm::vec2{1.0f}),
                            keys * kKeyTurn * static_cast<float>(world.frameStep()));
}

void GameView::draw(engine::World& world, Surface surface) {
    world.noteFrameDrawn();
    world.setViewSize(static_cast<float>(surface.width), static_cast<float>(surface.height));
    const auto camera = activeCamera(world);
    scene_.render(world, camera ? &*camera : nullptr, surface.width, surface.height);
    const glm::vec2 screen{static_cast<float>(surface.width), static_cast<float>(surface.height)};
    screen_ = screen;
    list_->clear();
    overlay_.draw(world, screen, *list_);
    ads_.draw(world, screen, *list_);
    ui_.draw(*list_, surface.width, surface.height);
}

} // namespace player
