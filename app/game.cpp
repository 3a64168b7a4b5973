#include "app/game.h"

#include "ads/register.h"
#include "engine/core/log.h"
#include "engine/motion/navigation.h"
#include "engine/scene/engine_classes.h"
#include "engine/scene/scene_file.h"
#include "engine/services/device.h"
#include "engine/services/paths.h"
#include "engine/services/settings.h"
#include "frontend/register.h"
#include "level/register.h"
#include "state/register.h"

namespace game {

void registerAllClasses(engine::Registry& registry) {
    engine::registerEngineClasses(registry);
    registerStateStatics(registry);
    registerAdsClasses(registry);
    registerLevelClasses(registry);
    registerFrontendClasses(registry);
}

std::variant<std::unique_ptr<Game>, std::string> Game::create(const GameSetup& setup) {
    engine::setResourceFolder(setup.assets);
    if (setup.dataDir) engine::setDataFolder(*setup.dataDir);
    std::unique_ptr<Game> game(new Game());
    game->registry_ = std::make_unique<engine::Registry>();
    registerAllClasses(*game->registry_);
    const std::filesystem::path list = setup.assets / "scenes" / "build.json";
    // Without the navigation check every scene is validated here; with it, each is built once below,
    // which validates it whole on the way.
    if (!setup.checkNavigation)
        if (std::string error = engine::validateSceneList(*game->registry_, list); !error.empty())
            return error;
    game->world_ = std::make_unique<engine::World>();
    game->world_->setFrameStep(1.0 / setup.fps);
    game->world_->device().setDevelopmentBuild(setup.developmentBuild);
    try {
        engine::addSceneList(*game->world_, *game->registry_, list);
    } catch (const engine::SceneLoadError& e) {
        return std::string(e.what());
    }
    // A scene that does not load is told before a name the list lacks, and that before a stale bake.
    std::string staleBake;
    if (setup.checkNavigation)
        for (int i = 0; i < game->world_->sceneCount(); ++i) {
            std::string error, problem;
            const engine::NavSettings& settings = game->world_->navigation().settings;
            if (!game->world_->inspectScene(
                    i,
                    [&](const engine::Scene& scene) {
                        problem = engine::checkNavBake(scene, settings, setup.assets);
                    },
                    &error))
                return error;
            if (staleBake.empty()) staleBake = problem;
        }
    // The scenes that the game's scripts load by name; the first scene is loaded by its place.
    for (const char* name : {"MainMenu", "SelectionScene", "GamePlay"})
        if (game->world_->sceneIndex(name) < 0)
            return list.string() + ": no scene is named \"" + name + "\", and the game loads it by that name";
    if (!staleBake.empty()) return staleBake;
    return game;
}

bool Game::launch() {
    // The player's volumes hold from the first sound on.
    world_->settings().load();
    return world_->loadSceneNow(0);
}

void Game::returnToMainMenuOnFault() {
    world_->setFaultHandler([this](const std::string&) {
        constexpr const char* kMainMenu = "MainMenu";
        const engine::Scene* scene = world_->currentScene();
        if (scene && scene->name() == kMainMenu) {
            engine::log().error("The main menu failed; the game ends");
            world_->quit();
            return;
        }
        engine::log().warning("Returning to the main menu after that error");
        world_->loadSceneNow(world_->sceneIndex(kMainMenu));
    });
}

} // namespace game
