// Every cut scene in the desktop player, through a real window (under a virtual X server): the game
// is played headless into the scene, then drawn. The scene's figure must be drawn where its camera
// shows it (the picture changes there when it is taken away) and must move (two moments differ);
// on an upright phone's view it must be in view as well.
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
#include "engine/core/scene.h"
#include "engine/motion/shown_camera.h"
#include "state/reset_run.h"
#include "tests/support/picture.h"

namespace {

namespace fs = std::filesystem;

using testsupport::Picture;

// Pixels of the box around (x, y) that differ clearly between two pictures.
int changed(const Picture& a, const Picture& b, glm::vec2 at, int half) {
    int n = 0;
    for (int y = std::max(0, int(at.y) - half); y < std::min(a.height, int(at.y) + half); ++y)
        for (int x = std::max(0, int(at.x) - half); x < std::min(a.width, int(at.x) + half); ++x) {
            const unsigned char *p = a.at(x, y), *q = b.at(x, y);
            const int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            n += d > 45;
        }
    return n;
}

struct CutScene {
    const char* name;
    int level;
    const char* play;   // scenario lines after the level has started
    const char* figure; // the object its camera must show
    int around = 70;    // half the side of the box around it that is compared, in pixels
};

const char* kIntoLevel =
    "press PrivacyPolicyController.OnClickContinueButton\nwait 1\n"
    "press MainMenuScript.playbtnfun\nwait 1\npress CharacterSelection.Selected\nwait 1.5\n"
    "call SelectionScene.LevelSelectionBtnFun(%d)\nwait 8\n";

TEST(DesktopCutScenes, EachShowsItsFigureMovingFromItsCameraSpot) {
    if (!desktop::available()) GTEST_SKIP() << "no window can be opened here";
    const std::vector<CutScene> scenes = {
        {"waking", 1, "press GameControllerScript.AlarmBtnFun\nwait 1.2\n", "Characters/SleepModels/Boy"},
        {"shower", 1, "call GameControllerScript.ShoweCutSceneFun\nwait 1.5\n",
         "World/Home/Bathroom/Showering"},
        {"eating", 1, "call GameControllerScript.EatingFun\nwait 1\n", "CutScenes/Eating/Boy"},
        {"dress", 2, "call GameControllerScript.ChangeClothFun\nframes 2\n",
         "Characters/WalkModels/Boy/Uniform"},
        {"bus", 2,
         "call GameControllerScript.ChangeClothFun\nwait 1\ncall GameControllerScript.BusCutSceneFun\nwait "
         "3\n",
         "BusRoute/SchoolBus", 400}, // the camera rides along: the road and the town go by
        {"ragging", 3, "call GameControllerScript.RaggingCutSceneFun\nwait 1\n", "CutScenes/Ragging/Boy"},
        {"crush", 3, "call GameControllerScript.SeeingCrush\nwait 1\n", "CutScenes/SeeingCrush/CrushOfBoy"},
        {"class", 3, "call GameControllerScript.ClassRoomSceneFun\nwait 1\n", "CutScenes/Class/Boy"},
        {"kitchen", 4, "call GameControllerScript.KitchenSceneFun\nwait 1\n",
         "World/Home/Kitchen/Interior/Cook/Boy"},
        {"talking", 4, "call GameControllerScript.TalkingWithCrush\nwait 1\n", "CutScenes/Talking/Crush"},
        {"dance", 5, "call GameControllerScript.DanceBarFun\nwait 1\n", "CutScenes/Dancers/Crush"},
        {"pool", 7, "call GameControllerScript.PoolSceneFun\nwait 1\n", "CutScenes/PoolParty/Student"},
    };
    const fs::path folder =
        fs::temp_directory_path() / ("studentday_cut_scenes_" + std::to_string(::getpid()));
    for (const CutScene& c : scenes) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        game::resetRun();
        game::GameSetup setup;
        setup.dataDir = folder / "data";
        auto created = game::Game::create(setup);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<game::Game>>(created))
            << std::get<std::string>(created);
        auto& g = *std::get<std::unique_ptr<game::Game>>(created);
        char into[512];
        std::snprintf(into, sizeof into, kIntoLevel, c.level);
        auto parsed =
            game::runner::parseScenario(std::string(into) + c.play, std::string(c.name) + ".scenario");
        ASSERT_TRUE(std::holds_alternative<game::runner::Scenario>(parsed));
        std::ostringstream out, err;
        game::runner::Runner runner(g.world(), g.registry(), out, err);
        runner.play(std::get<game::runner::Scenario>(std::move(parsed)));
        ASSERT_TRUE(g.launch());
        for (int guard = 0; guard < 20000 && runner.betweenFrames(); ++guard) g.world().runFrame();
        ASSERT_EQ(runner.exitCode(), 0) << err.str();

        engine::SceneObject* figure = g.world().currentScene()->findPath(c.figure);
        ASSERT_NE(figure, nullptr);
        ASSERT_TRUE(figure->activeInHierarchy());
        const auto shot = [&](const char* which, int frames) {
            desktop::Options options;
            options.screenshot = (folder / (std::string(c.name) + which + ".png")).string();
            options.frames = frames;
            options.fast = true;
            EXPECT_EQ(desktop::run(g.world(), g.registry(), options), 0);
            return Picture::read(options.screenshot);
        };
        const Picture first = shot("-first", 1);
        const Picture later = shot("-later", 24); // 0.4 s on
        const engine::SceneObject* camera = engine::shownCamera(g.world());
        ASSERT_NE(camera, nullptr);
        const auto at =
            engine::viewPoint(*camera, figure->position() + engine::Vec3(0, 1.0f, 0), {1280, 720});
        ASSERT_TRUE(at) << "the figure is behind the camera";
        EXPECT_TRUE(at->x > 0 && at->x < 1280 && at->y > 0 && at->y < 720) << at->x << ", " << at->y;
        figure->setActive(false);
        const Picture without = shot("-without", 1);
        ASSERT_EQ(first.width, 1280);
        EXPECT_GT(changed(later, without, *at, c.around), 300)
            << "the figure is drawn where its camera shows it";
        // Nothing else moves there (a still frame changes no pixel); a hand's stroke changes dozens.
        EXPECT_GT(changed(first, later, *at, c.around), 40) << "it moves";

        // On an upright phone the figure is in view too: the camera turns to it where it stood aside.
        figure->setActive(true);
        g.world().setViewSize(390, 844);
        g.world().runFrame();
        const auto upright =
            engine::viewPoint(*camera, figure->position() + engine::Vec3(0, 1.0f, 0), {390, 844});
        ASSERT_TRUE(upright) << "upright, the figure is behind the camera";
        EXPECT_TRUE(upright->x > 0 && upright->x < 390 && upright->y > 0 && upright->y < 844)
            << "upright: " << upright->x << ", " << upright->y;
    }
    fs::remove_all(folder);
}

} // namespace
