// A player that meets a failing script goes back to the main menu: the error is logged once, a
// warning says where the game went, and the game plays on from there.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <variant>

#include "app/game.h"
#include "app/runner/runner.h"
#include "engine/core/log.h"
#include "state/reset_run.h"

namespace {

TEST(PlayerFaults, AFailedScriptTakesTheGameBackToTheMainMenu) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "studentday-player-faults";
    // Data left by an earlier run would change what the scenario meets, as it begins on the
    // privacy page. Removing a directory that does not exist does nothing.
    std::filesystem::remove_all(data);
    game::GameSetup setup;
    setup.dataDir = data;
    auto created = game::Game::create(setup);
    // create() gives either the game or a message saying why there is none, and the message is
    // printed if the test stops here.
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<game::Game>>(created))
        << std::get<std::string>(created);
    auto& game = *std::get<std::unique_ptr<game::Game>>(created);
    // Set before launch(), so that the handler is in place from the first frame.
    game.returnToMainMenuOnFault();
    // The runner only drives here: with the player's handler set, the fault never reaches it.
    auto parsed = game::runner::parseScenario("wait 3\n"
                                              "press PrivacyPolicyController.OnClickContinueButton\n"
                                              "frames 2\n"
                                              "press MainMenuScript.playbtnfun\n"
                                              "frames 2\n"
                                              "press CharacterSelection.Selected\n"
                                              "frames 3\n"
                                              "call SelectionScene.LevelSelectionBtnFun(11)\n"
                                              "frames 40\n"
                                              "scene\n"
                                              "press MainMenuScript.playbtnfun\n"
                                              "frames 2\n"
                                              "scene\n",
                                              "t.scenario");
    // If the text did not parse there is no Scenario to take, and std::get throws, which fails the
    // test.
    auto scenario = std::get<game::runner::Scenario>(std::move(parsed));
    std::ostringstream out, err;
    {
        game::runner::Runner runner(game.world(), game.registry(), out, err);
        runner.play(std::move(scenario));
        ASSERT_TRUE(game.launch());
        // The runner takes its steps between frames and answers false when it has no more to do.
        // The guard stops after 10000 frames, so a scenario that never ends cannot hang the test.
        for (int guard = 0; guard < 10000 && runner.betweenFrames(); ++guard) game.world().runFrame();
        EXPECT_EQ(runner.exitCode(), 0) << err.str();
    }
    const std::string printed = out.str();
    const std::size_t error = printed.find("error: LoadingScript on Canvas/LoadingPanel failed in update: ");
    ASSERT_NE(error, std::string::npos) << printed;
    // Starts one past the first hit, which would otherwise be found again. The assertion above has
    // ruled out npos, whose + 1 would wrap to 0.
    EXPECT_EQ(printed.find("error: ", error + 1), std::string::npos) << printed;
    // Each search starts from the line found before it, so the lines must come in order: error,
    // warning, main menu, selection scene. If one is not found, npos as the next start makes the
    // later searches fail too.
    const std::size_t back = printed.find("warning: Returning to the main menu after that error\n", error);
    EXPECT_NE(back, std::string::npos) << printed;
    const std::size_t menu = printed.find("= scene MainMenu 1\n", back);
    EXPECT_NE(menu, std::string::npos) << printed;
    EXPECT_NE(printed.find("= scene SelectionScene 2\n", menu), std::string::npos) << "it plays on\n"
                                                                                   << printed;
    game::resetRun();
    std::filesystem::remove_all(data);
}

} // namespace
