// The runner's commands on a small world: press takes the first pressable button in scene order,
// waits land on exact frames, expect and the game's own quit end the run with their exit codes,
// log lines are printed with their level, and walk-to steers the player body through its joystick
// until it touches the trigger, or gives up with exit 3.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <variant>
#include <vector>

#include "app/runner/runner.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/motion/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"
#include "engine/ui/ui.h"

namespace {

// The fixture's game: a counter of presses, a quit operation, one that trips over an unset
// reference and one that makes the next frame's update trip over it.
struct Menu : engine::Script {
    static int pressed;
    static int lastLevel;
    static float record;
    engine::Ref<engine::SceneObject> unset;
    bool breakNextFrame = false;
    void Play() { ++pressed; }
    void Level(int n) { lastLevel = n; }
    void Quit() { world().quit(); }
    void Broken() { unset->setActive(false); }
    void BreakLater() { breakNextFrame = true; }
    void onUpdate() override {
        if (std::exchange(breakNextFrame, false)) Broken();
    }
    static void bind(engine::Binder<Menu>& b) {
        b.method("Play", &Menu::Play)
            .method("Level", &Menu::Level)
            .method("Quit", &Menu::Quit)
            .method("Broken", &Menu::Broken)
            .method("BreakLater", &Menu::BreakLater)
            .staticField("pressed", &Menu::pressed)
            .staticField("lastLevel", &Menu::lastLevel)
            .staticField("record", &Menu::record);
    }
};
int Menu::pressed = 0;
int Menu::lastLevel = 0;
float Menu::record = 100000.0f; // a float that prints with an exponent

engine::ButtonBinding binding(engine::SceneObject& target, const char* method, std::optional<int> arg,
                              std::function<void()> call) {
    engine::ButtonBinding b;
    b.target = &target;
    b.className = "Menu";
    b.method = method;
    b.argument = arg;
    b.call = std::move(call);
    return b;
}

class RunnerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Menu::pressed = 0;
        Menu::lastLevel = 0;
        engine::registerEngineClasses(registry);
        registry.add<Menu>("Menu");
        world.addScene("Fixture", [this](engine::Scene& scene) { build(scene); });
        ASSERT_TRUE(world.loadSceneNow(0));
    }

    void build(engine::Scene& scene) {
        engine::SceneObject& logic = scene.createRoot("Logic");
        Menu& menu = logic.add<Menu>();
        engine::SceneObject& canvas = scene.createRoot("Canvas");
        // Level buttons 1..3; the first is disabled, so level 2's is the first pressable.
        for (int level = 1; level <= 3; ++level) {
            engine::SceneObject& o = canvas.createChild("Level" + std::to_string(level));
            engine::Button& b = o.add<engine::Button>();
            b.onClick.push_back(binding(logic, "Level", level, [&menu, level] { menu.Level(level); }));
            if (level == 1) b.setEnabled(false);
        }
        engine::SceneObject& quit = canvas.createChild("Quit");
        quit.add<engine::Button>().onClick.push_back(binding(logic, "Quit", {}, [&menu] { menu.Quit(); }));

        engine::SceneObject& panel = canvas.createChild("WalkPanel");
        engine::Joystick& stick = panel.add<engine::Joystick>();
        engine::SceneObject& body = scene.createRoot("Body");
        body.setTag("Player");
        auto& controller = body.add<engine::ThirdPersonController>();
        controller.joystick = &stick;
        auto& capsule = body.add<engine::CapsuleCollider>();
        capsule.radius = 0.3f;
        capsule.height = 1.8f;
        capsule.center = {0, 0.9f, 0};
        engine::SceneObject& goal = scene.createRoot("Goal");
        goal.setLocalPosition({6, 0, 4});
        auto& box = goal.add<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {1, 2, 1};
        box.center = {0, 1, 0};
    }

    int run(const std::string& script) {
        auto parsed = game::runner::parseScenario(script, "t.scenario");
        if (auto* e = std::get_if<game::runner::ScenarioError>(&parsed)) {
            ADD_FAILURE() << e->message;
            return -1;
        }
        auto scenario = std::get<game::runner::Scenario>(std::move(parsed));
        if (auto e = game::runner::checkScenario(scenario, registry)) {
            ADD_FAILURE() << e->message;
            return -1;
        }
        game::runner::RunnerSettings settings;
        settings.walkTimeout = 20.0;
        game::runner::Runner runner(world, registry, out, err, settings);
        runner.play(std::move(scenario));
        for (int guard = 0; runner.betweenFrames() && guard < 100000; ++guard) world.runFrame();
        return runner.exitCode();
    }

    engine::Registry registry;
    engine::World world;
    std::ostringstream out, err;
};

TEST_F(RunnerFixture, PressTakesTheFirstPressableButtonInSceneOrder) {
    EXPECT_EQ(
        run("press Menu.Level\nexpect Menu.lastLevel 2\npress Menu.Level(3)\nexpect Menu.lastLevel 3\n"), 0)
        << err.str();
    EXPECT_EQ(run("press Menu.Level(1)\n"), 3);
    EXPECT_NE(
        err.str().find("t.scenario:1: nothing pressable calls Menu.Level(1) (Canvas/Level1 does, but is not "
                       "pressable now)"),
        std::string::npos)
        << err.str();
}

TEST_F(RunnerFixture, WaitsLandOnExactFramesAndPrintsShowTheValue) {
    EXPECT_EQ(run("wait 0.1\nprint find(Goal).position\nscene\n"), 0);
    EXPECT_EQ(world.frame(), 6); // 0.1 s at 60 frames a second
    EXPECT_EQ(out.str(), "= find(Goal).position (6, 0, 4)\n= scene Fixture 0\n");
    EXPECT_EQ(run("frames 3\n"), 0);
    EXPECT_EQ(world.frame(), 9);
}

TEST_F(RunnerFixture, AFailedExpectationEndsTheRunWithExitOne) {
    EXPECT_EQ(run("expect Menu.record 100000\nexpect Menu.record 1e+05\n"), 0) << err.str();
    EXPECT_EQ(run("expect Menu.pressed 1\nquit\n"), 1);
    EXPECT_EQ(err.str(), "t.scenario:1: expected Menu.pressed to be 1, but it is 0\n");
}

TEST_F(RunnerFixture, TheGamesOwnQuitEndsTheRunAndSkipsLaterLines) {
    EXPECT_EQ(run("press Menu.Quit\nexpect Menu.pressed 99\n"), 0);
}

TEST_F(RunnerFixture, AGameFaultEndsTheRunWithExitThreeNamingTheLineRunning) {
    struct Case {
        const char* script;
        const char* message; // the start of the error stream
    };
    const Case cases[] = {
        {"frames 1\ncall Menu.Broken\nexpect Menu.pressed 99\n",
         "t.scenario:2: call Menu.Broken: the game failed: "},
        {"call Menu.BreakLater\nwait 1\nexpect Menu.pressed 99\n", "t.scenario:2: wait 1: the game failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        out.str("");
        err.str("");
        EXPECT_EQ(run(c.script), 3);
        EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << err.str();
        // The log has the one error line, naming the script; the runner's message repeats it.
        const std::string printed = out.str();
        const std::size_t error = printed.find("error: Menu on Logic failed in ");
        EXPECT_NE(error, std::string::npos) << printed;
        EXPECT_EQ(printed.find("error: ", error + 1), std::string::npos) << printed;
        EXPECT_NE(err.str().find(printed.substr(error + 7, printed.find('\n', error) - error - 7)),
                  std::string::npos);
    }
    EXPECT_EQ(world.frame(), 2) << "the run ends right after the frame that failed";
}

TEST_F(RunnerFixture, ALongScriptRunsInALoopNotInNestedCalls) {
    // Commands that need no frame, many thousands of them: the stack must not grow with each.
    std::string script;
    for (int i = 0; i < 30000; ++i) script += "call Menu.Play\nframes 0\n";
    script += "expect Menu.pressed 30000\n";
    EXPECT_EQ(run(script), 0) << err.str();
}

TEST_F(RunnerFixture, LogLinesArePrintedWithTheirLevel) {
    engine::log().warning("Video was skipped - Do NOT reward the player");
    EXPECT_EQ(run("call Menu.Play\n"), 0);
    engine::log().info("not printed: the runner has ended");
    {
        game::runner::Runner runner(world, registry, out, err);
        engine::log().error("Video failed to show");
    }
    EXPECT_EQ(out.str(), "error: Video failed to show\n");
}

TEST_F(RunnerFixture, WalkToSteersTheBodyUntilItTouchesTheTrigger) {
    EXPECT_EQ(run("walk-to Goal\n"), 0) << err.str();
    const engine::Vec3 at = world.currentScene()->findPath("Body")->position();
    EXPECT_LT(glm::length(engine::Vec3(6, 0, 4) - at), 1.2f);
    EXPECT_EQ(world.currentScene()->findPath("Canvas/WalkPanel")->get<engine::Joystick>()->held(),
              glm::vec2(0.0f));
}

TEST_F(RunnerFixture, AWalkWithoutALivePanelGivesUpWithExitThree) {
    world.currentScene()->findPath("Canvas/WalkPanel")->setActive(false);
    EXPECT_EQ(run("walk-to Goal\n"), 3);
    EXPECT_NE(
        err.str().find("t.scenario:1: walk to Goal gave up after 20 s: its touch panel never took input"),
        std::string::npos)
        << err.str();
}

TEST_F(RunnerFixture, TeleportPutsTheBodyOnTheObjectOrCannotWithExitThree) {
    EXPECT_EQ(run("teleport Goal\nexpect find(Body).position (6, 0, 4)\n"), 0) << err.str();
    EXPECT_EQ(run("teleport find(Canvas).child(9)\n"), 3);
    EXPECT_EQ(err.str(), "t.scenario:1: find(Canvas).child(9): Canvas has 5 children, no child 9\n");
}

// The stick is held for its time and let go; with no live panel there is nothing to hold.
TEST_F(RunnerFixture, StickHoldsTheLiveStickForItsTimeThenLetsGo) {
    EXPECT_EQ(run("stick 1 0 1\n"), 0) << err.str();
    const engine::Vec3 at = world.currentScene()->findPath("Body")->position();
    EXPECT_GT(at.x, 2.0f); // right, at most 2.5 units a second
    EXPECT_NEAR(at.z, 0.0f, 1e-4f);
    EXPECT_EQ(world.frame(), 60);
    EXPECT_EQ(world.currentScene()->findPath("Canvas/WalkPanel")->get<engine::Joystick>()->held(),
              glm::vec2(0.0f));
    world.currentScene()->findPath("Canvas/WalkPanel")->setActive(false);
    EXPECT_EQ(run("stick 0 1 1\n"), 3);
    EXPECT_NE(err.str().find("t.scenario:1: no stick is live"), std::string::npos) << err.str();
}

// Lines from a stream: each runs, and what it printed is out, before the next line is even read; a
// bad line ends the run with exit 2, naming it.
TEST_F(RunnerFixture, LinesFromAStreamRunAsTheyArrive) {
    struct Feed : std::streambuf {
        std::vector<std::string> lines;
        std::ostringstream& out;
        std::vector<std::string> seenBefore; // the output when each line was handed over
        std::string current;
        Feed(std::vector<std::string> l, std::ostringstream& o) : lines(std::move(l)), out(o) {}
        int underflow() override {
            if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
            if (seenBefore.size() == lines.size()) return traits_type::eof();
            seenBefore.push_back(out.str());
            current = lines[seenBefore.size() - 1] + "\n";
            setg(current.data(), current.data(), current.data() + current.size());
            return traits_type::to_int_type(*gptr());
        }
    } feed({"press Menu.Level(3)", "print Menu.lastLevel", "wait 0.5", "jump", "print Menu.lastLevel"}, out);
    std::istream in(&feed);
    game::runner::Runner runner(world, registry, out, err);
    runner.playLines(in, "stdin");
    for (int guard = 0; runner.betweenFrames() && guard < 1000; ++guard) world.runFrame();
    EXPECT_EQ(runner.exitCode(), 2);
    EXPECT_EQ(err.str(), "stdin:4: unknown command 'jump'\n");
    ASSERT_EQ(feed.seenBefore.size(), 4u); // the line after the bad one is never read
    EXPECT_EQ(feed.seenBefore[1], "");
    EXPECT_EQ(feed.seenBefore[2], "= Menu.lastLevel 3\n");
    EXPECT_EQ(world.frame(), 30);
}

} // namespace
