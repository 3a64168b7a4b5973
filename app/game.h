#pragma once
// The game as one object: the world and the class registry with every engine and game class
// registered, the scene list of the resource folder added and every scene validated. Both the
// headless runner and the desktop player start from it.
//
//   auto game = game::Game::create(setup);       // or the message of a bad scene / scene list
//   game->launch();                              // scene index 0, like an app launch
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/core/world.h"
#include "engine/scene/binder.h"

namespace game {

struct GameSetup {
    std::filesystem::path assets = "assets";      // the resource folder
    std::optional<std::filesystem::path> dataDir; // none: the platform's data folder
    bool developmentBuild = false;
    int fps = 60;
    bool checkNavigation = true; // refuse a scene whose navigation bake is missing, damaged or stale
    // With the navigation check: create checks the first scene only and checkLaterScenes the others,
    // once the first is up (a page shows its first frame sooner). The first error is the same.
    bool laterScenesAfterLaunch = false;
};

// Registers every engine and game class with the registry (the desktop inspector and the tests
// use it too).
void registerAllClasses(engine::Registry& registry);

class Game {
public:
    // Sets the folders, registers every class, reads assets/scenes/build.json and validates every
    // scene of it and its navigation bake (or only the first, see laterScenesAfterLaunch). The
    // message of the first error when the list, a scene or a bake is bad.
    static std::variant<std::unique_ptr<Game>, std::string> create(const GameSetup& setup);

    engine::World& world() { return *world_; }
    const engine::Registry& registry() const { return *registry_; }

    // The check of the scenes create left (GameSetup::laterScenesAfterLaunch): the message of the
    // first error create would have given, or empty. Empty when none were left or once asked.
    std::string checkLaterScenes();

    // Loads scene index 0. False (the error in the log) when it cannot be built.
    bool launch();
    // For a player (not the runner, which ends its run instead): after a frame in which a script
    // failed (its error is in the log), the game goes back to the main menu rather than play on in a
    // state nobody planned for. When the main menu itself fails there is nothing safer: it quits.
    void returnToMainMenuOnFault();

private:
    Game() = default;
    // Builds and checks scenes [from, to): the first load error; the first stale bake goes into
    // `staleBake` when that is still empty.
    std::string checkScenes(int from, int to, std::string& staleBake);

    // The registry first: the world's scene builders read it until the world is gone.
    std::unique_ptr<engine::Registry> registry_;
    std::unique_ptr<engine::World> world_;
    std::filesystem::path assets_;
    int uncheckedFrom_ = -1; // the first scene create left unchecked, or none
};

} // namespace game
