// The picture on an upright phone while walking and in the waking scene, through a real window
// (under a virtual X server): the game is played headless into a level (and a few steps along),
// then drawn at 390 x 844. At most a quarter of the picture may be sky (what has the sky's colours:
// the sky itself and the far haze).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/desktop/desktop.h"
#include "app/game.h"
#include "app/runner/runner.h"
#include "state/reset_run.h"
#include "tests/support/picture.h"

namespace {

namespace fs = std::filesystem;

// The share of the picture's pixels that lie near the sky's gradient, from the horizon's colour to
// the zenith's.
float skyShare(const fs::path& file) {
    const testsupport::Picture pic = testsupport::Picture::read(file);
    if (pic.rgb.empty()) return -1.0f;
    const glm::vec3 horizon{199, 219, 237}, zenith{77, 133, 219};
    const glm::vec3 along = zenith - horizon;
    long sky = 0;
    for (std::size_t i = 0; i < pic.rgb.size(); i += 3) {
        const glm::vec3 c{pic.rgb[i], pic.rgb[i + 1], pic.rgb[i + 2]};
        const float t = glm::clamp(glm::dot(c - horizon, along) / glm::dot(along, along), 0.0f, 1.0f);
        sky += glm::distance(c, horizon + along * t) < 24.0f;
    }
    return static_cast<float>(sky) / static_cast<float>(pic.width * pic.height);
}

TEST(PortraitView, WalkingAndWakingAtMostAQuarterOfThePictureIsSky) {
    if (!desktop::available()) GTEST_SKIP() << "no window can be opened here";
    const fs::path folder = fs::temp_directory_path() / ("studentday_portrait_" + std::to_string(::getpid()));
    struct Case {
        int level;
        bool walking;  // else the waking scene's fixed camera, before the alarm is tapped
    } const cases[] = {// Out of doors (the street, the school yard, the way to the club) and indoors (the
                       // bedroom, the house).
                       {1, true}, {2, true}, {3, true}, {5, true}, {8, true}, {1, false}};
    for (const Case& c : cases) {
        const int level = c.level;
        SCOPED_TRACE("level " + std::to_string(level) + (c.walking ? ", walking" : ", waking"));
        fs::remove_all(folder);
        game::resetRun();
        game::GameSetup setup;
        setup.dataDir = folder / "data";
        auto created = game::Game::create(setup);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<game::Game>>(created))
            << std::get<std::string>(created);
        auto& g = *std::get<std::unique_ptr<game::Game>>(created);
        std::string lines =
            "press PrivacyPolicyController.OnClickContinueButton\nwait 1\n"
            "press MainMenuScript.playbtnfun\nwait 1\npress CharacterSelection.Selected\nwait 1.5\n"
            "call SelectionScene.LevelSelectionBtnFun(" +
            std::to_string(level) + ")\nwait 8\n";
        if (c.walking && level == 1) lines += "press GameControllerScript.AlarmBtnFun\nwait 5.5\n";
        if (c.walking) lines += "stick 0.3 1 1\n";
        auto parsed = game::runner::parseScenario(lines, "portrait.scenario");
        ASSERT_TRUE(std::holds_alternative<game::runner::Scenario>(parsed));
        std::ostringstream out, err;
        game::runner::RunnerSettings settings;
        settings.viewWidth = 390;
        settings.viewHeight = 844;
        game::runner::Runner runner(g.world(), g.registry(), out, err, settings);
        runner.play(std::get<game::runner::Scenario>(std::move(parsed)));
        ASSERT_TRUE(g.launch());
        for (int guard = 0; guard < 20000 && runner.betweenFrames(); ++guard) g.world().runFrame();
        ASSERT_EQ(runner.exitCode(), 0) << err.str();

        desktop::Options options;
        options.width = 390;
        options.height = 844;
        options.screenshot = (folder / "walking.png").string();
        options.frames = 2;
        options.fast = true;
        ASSERT_EQ(desktop::run(g.world(), g.registry(), options), 0);
        const float sky = skyShare(options.screenshot);
        ASSERT_GE(sky, 0.0f) << "the screenshot cannot be read";
        EXPECT_LE(sky, 0.25f);
    }
    fs::remove_all(folder);
}

} // namespace
