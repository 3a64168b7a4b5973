#include "app/game.h"

#include <algorithm>
#include <utility>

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
    const int count = game->world_->sceneCount();
    int checked = 0;
    if (setup.checkNavigation) {
        game->assets_ = setup.assets;
        checked = setup.laterScenesAfterLaunch ? std::min(1, count) : count;
        if (std::string error = game->checkScenes(0, checked, staleBake); !error.empty()) return error;
    }
    // The scenes that the game's scripts load by name; the first scene is loaded by its place.
    std::string missing;
    for (const char* name : {"MainMenu", "SelectionScene", "GamePlay"})
        if (missing.empty() && game->world_->sceneIndex(name) < 0)
            missing =
                list.string() + ": no scene is named \"" + name + "\", and the game loads it by that name";
    // Either of these waits for the later scenes' load errors, so those are checked now.
    if (setup.checkNavigation && checked < count && (!missing.empty() || !staleBake.empty())) {
        if (std::string error = game->checkScenes(checked, count, staleBake); !error.empty()) return error;
        checked = count;
    }
    if (!missing.empty()) return missing;
    if (!staleBake.empty()) return staleBake;
    if (setup.checkNavigation && checked < count) game->uncheckedFrom_ = checked;
    return game;
}

std::string Game::checkScenes(int from, int to, std::string& staleBake) {
    for (int i = from; i < to; ++i) {
        std::string error, problem;
        const engine::NavSettings& settings = world_->navigation().settings;
        if (!world_->inspectScene(
                i,
                [&](const engine::Scene& scene) { problem = engine::checkNavBake(scene, settings, assets_); },
                &error))
            return error;
        if (staleBake.empty()) staleBake = problem;
    }
    return "";
}

std::string Game::checkLaterScenes() {
    if (uncheckedFrom_ < 0) return "";
    const int from = std::exchange(uncheckedFrom_, -1);
    std::string staleBake;
    if (std::string error = checkScenes(from, world_->sceneCount(), staleBake); !error.empty()) return error;
    return staleBake;
}

bool Game::launch() {
    // The player's volumes hold from the first sound on.
    world_->settings().load();
    return world_->loadSceneNow(0);
}

void Game::returnToMainMenuOnFault() {
    // The handler keeps a plain pointer to this Game, which owns the world that holds the handler.
    world_->setFaultHandler([this](const std::string&) {
        constexpr const char* kMainMenu = "MainMenu";
        const engine::Scene* scene = world_->currentScene();
        // Without this test, a menu that fails on each load would be loaded again without end.
        if (scene && scene->name() == kMainMenu) {
            engine::log().error("The main menu failed; the game ends");
            world_->quit();
            return;
        }
        engine::log().warning("Returning to the main menu after that error");
        // The index is not negative here, as create() refuses a list that has no "MainMenu".
        world_->loadSceneNow(world_->sceneIndex(kMainMenu));
    });
}

} // namespace game
