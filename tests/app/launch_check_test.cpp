// The launch's check of the scenes: a page checks the first scene before its first frame and the
// others once that frame is shown; the first error told is the one the whole check at once tells.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <variant>

#include "app/game.h"
#include "engine/services/paths.h"

namespace fs = std::filesystem;

namespace {

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::trunc) << text;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void renameScene(const fs::path& assets, const std::string& from, const std::string& to) {
    const fs::path list = assets / "scenes" / "build.json";
    std::string text = readText(list);
    text.replace(text.find("\"" + from + "\""), from.size() + 2, "\"" + to + "\"");
    writeText(list, text);
}

// The first error of a launch of `assets`: `later` checks the first scene, launches it, then the rest.
std::string firstError(const fs::path& assets, bool later, bool* leftForLater = nullptr) {
    game::GameSetup setup;
    setup.assets = assets;
    setup.dataDir = assets / "data";
    setup.laterScenesAfterLaunch = later;
    auto created = game::Game::create(setup);
    std::string error;
    if (auto* why = std::get_if<std::string>(&created)) {
        error = *why;
    } else {
        auto& game = *std::get<std::unique_ptr<game::Game>>(created);
        if (leftForLater) *leftForLater = true;
        if (later && !game.launch()) error = "the first scene did not start";
        if (error.empty()) error = game.checkLaterScenes();
    }
    engine::setResourceFolder("assets");
    return error;
}

TEST(LaunchCheck, TheLaterScenesCheckedAfterTheLaunchTellTheSameFirstError) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        const char* told;  // a part of the first error; empty: none
        bool leftForLater; // the launch goes ahead and the later check tells it
    };
    const Case cases[] = {
        {"every scene sound", [](const fs::path&) {}, "", true},
        {"the main menu does not read",
         [](const fs::path& a) { writeText(a / "scenes" / "MainMenu.json", "{"); }, "MainMenu.json", true},
        {"the level's bake is gone", [](const fs::path& a) { fs::remove(a / "navigation" / "GamePlay.nav"); },
         "no such file", true},
        {"a name the list lacks", [](const fs::path& a) { renameScene(a, "SelectionScene", "Selection"); },
         "no scene is named \"SelectionScene\"", false},
        {"a name the list lacks after a main menu that does not read",
         [](const fs::path& a) {
             renameScene(a, "SelectionScene", "Selection");
             writeText(a / "scenes" / "MainMenu.json", "{");
         },
         "MainMenu.json", false},
        {"the consent screen does not read",
         [](const fs::path& a) { writeText(a / "scenes" / "Consent.json", "[]"); }, "Consent.json", false},
    };
    const fs::path assets =
        fs::temp_directory_path() / ("studentday-launch-check-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        fs::remove_all(assets);
        fs::copy("assets", assets, fs::copy_options::recursive);
        c.change(assets);
        const std::string atOnce = firstError(assets, false);
        bool leftForLater = false;
        const std::string afterLaunch = firstError(assets, true, &leftForLater);
        EXPECT_EQ(afterLaunch, atOnce) << c.what;
        EXPECT_EQ(leftForLater, c.leftForLater) << c.what;
        if (*c.told)
            EXPECT_NE(atOnce.find(c.told), std::string::npos) << c.what << ": " << atOnce;
        else
            EXPECT_EQ(atOnce, "") << c.what;
    }
    fs::remove_all(assets);
}

} // namespace
