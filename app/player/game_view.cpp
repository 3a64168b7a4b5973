#include "app/player/game_view.h"

#include "app/player/render/camera_select.h"
#include "engine/core/world.h"

namespace player {

bool GameView::init(const std::filesystem::path& assets, std::string& error) {
    if (!font_.load(assets / "fonts" / "DejaVuSans.ttf", error)) return false;
    list_ = std::make_unique<DrawList>(font_);
    return scene_.init(error) && ui_.init(font_, error);
}

void GameView::handle(engine::World& world, const InputState& input) {
    // A full-screen ad takes all input.
    const bool adUp = ads_.handle(world, input);
    overlay_.handle(input, adUp);
}

void GameView::draw(engine::World& world, Surface surface) {
    const auto camera = activeCamera(world);
    scene_.render(world, camera ? &*camera : nullptr, surface.width, surface.height);
    const glm::vec2 screen{static_cast<float>(surface.width), static_cast<float>(surface.height)};
    list_->clear();
    overlay_.draw(world, screen, *list_);
    ads_.draw(world, screen, *list_);
    ui_.draw(*list_, surface.width, surface.height);
}

} // namespace player
