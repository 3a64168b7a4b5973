// A player who steers only by what the screen shows finishes every level. It drives the headless
// runner through `--script -` as another program would: it reads where the task marker's pin is
// drawn and where the body stands on the view, pushes the stick from the body towards the pin,
// turns the camera when the pin sits at the screen's foot (the marker is behind), and slides along
// a wall that holds it. No teleport, no walk-to; the menus and the buttons a level offers (the alarm,
// pick up, get in and out) are pressed as a player taps them. Each level must take at most 1.5 times
// the game time the autoplay takes for it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <glm/glm.hpp>

#include "tests/robustness/child_process.h"

namespace {

// The autoplay's game time for each level, from the last one's end (the first: from the launch).
constexpr std::array<double, 10> kAutoplaySeconds{24.4, 21.7, 27.4, 39.1, 23.6, 6.7, 16.8, 11.5, 22.0, 3.6};

// The runner with a pipe to its script and one from its output.
class Runner {
public:
    Runner(const std::string& dataDir, glm::vec2 view) : view(view) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args{STUDENTDAY_PATH, "--headless", "--assets", ASSETS_PATH,
                                      "--data-dir",    dataDir,      "--script", "-"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start the game");
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        script_ = ::fdopen(in[1], "w");
        output_ = ::fdopen(out[0], "r");
    }
    ~Runner() {
        std::fclose(script_);
        std::fclose(output_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

    // Runs a command that prints nothing of its own; game time passes as it says.
    void run(const std::string& command, double seconds = 0.0) {
        if (trace_) std::fprintf(stderr, "> %s\n", command.c_str());
        std::fprintf(script_, "%s\n", command.c_str());
        std::fflush(script_);
        time += seconds;
    }
    // The value `print` shows for an expression.
    std::string value(const std::string& expr) {
        run("print " + expr);
        const std::string head = "= " + expr + " ";
        char line[4096];
        while (std::fgets(line, sizeof line, output_)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            if (trace_) std::fprintf(stderr, "%s\n", text.c_str());
            if (text.rfind(head, 0) == 0) return text.substr(head.size());
            log += text + "\n";
        }
        throw std::runtime_error("the game ended while printing " + expr + "; its last lines:\n" + tail());
    }
    bool flag(const std::string& expr) { return value(expr) == "true"; }
    // A screen place `(x, y)`, or none.
    std::optional<glm::vec2> place(const std::string& expr) {
        glm::vec2 p;
        if (std::sscanf(value(expr).c_str(), "(%f, %f", &p.x, &p.y) != 2) return std::nullopt;
        return p;
    }
    std::optional<glm::vec3> point(const std::string& expr) {
        glm::vec3 p;
        if (std::sscanf(value(expr).c_str(), "(%f, %f, %f", &p.x, &p.y, &p.z) != 3) return std::nullopt;
        return p;
    }
    std::string tail() const { return log.size() > 2000 ? log.substr(log.size() - 2000) : log; }

    const glm::vec2 view; // pixels
    double time = 0.0;    // game time run so far
    std::string log;

private:
    const bool trace_ = std::getenv("STEER_TRACE") != nullptr; // the conversation on standard error
    pid_t pid_ = 0;
    FILE* script_ = nullptr;
    FILE* output_ = nullptr;
};

// The player: one step of about a tenth of a second at a time.
class ScreenPlayer {
public:
    explicit ScreenPlayer(Runner& r) : r_(r) {}

    // Plays level `level` from its button on the level selection to its end; false when stuck.
    bool playLevel(int level, double limit, std::string& why) {
        const double start = r_.time;
        r_.run("press SelectionScene.LevelSelectionBtnFun(" + std::to_string(level) + ")");
        while (true) {
            if (r_.time - start > limit) {
                why = "level " + std::to_string(level) + " not done in " + std::to_string(limit) +
                      " s of game time (task " + r_.value("TaskTrigger.counterOftask") + ")";
                return false;
            }
            if (r_.flag("Dialogues.levelCompleted.active") ||
                (level == 10 && r_.flag("TaskTrigger.gameComplete.active")))
                return true;
            step();
        }
    }

private:
    void wait(double s) { r_.run("wait " + std::to_string(s), s); }

    void step() {
        // The loading panel covers the screen: nothing under it can be tapped.
        if (r_.flag("find(LoadingPanel).active")) {
            wait(0.1);
            return;
        }
        // What the screen offers to tap: the alarm, the snack, the car.
        if (r_.flag("GameControllerScript.alarmBtn.active")) {
            wait(0.5); // a moment to see it
            r_.run("press GameControllerScript.AlarmBtnFun");
            return;
        }
        if (r_.flag("GameControllerScript.pickUpBTN.active")) {
            r_.run("press GameControllerScript.PickUpFoodFun");
            wait(0.1);
            return;
        }
        const int task = std::stoi(r_.value("TaskTrigger.counterOftask"));
        const bool carTask = task == 14 || task == 15;
        if (r_.flag("find(GetInButton).active") && carTask) {
            r_.run("press VehicleController.getIn");
            wait(0.1);
            return;
        }
        if (r_.flag("find(GetOutButton).active") && !carTask) {
            r_.run("press VehicleController.getOut");
            wait(0.1);
            return;
        }
        const std::string marker = "TaskTrigger.taskIndication[" + std::to_string(task) + "]";
        const std::optional<glm::vec2> pin = r_.place(marker + ".pin");
        if (!pin) {
            wait(0.1); // a cut scene, a panel, the loading bar
            return;
        }
        const bool driving = r_.flag("GameControllerScript.carCamera.active");
        // The body on the screen: the car, or the outfit shown.
        std::string shown = "find(Car)";
        for (int outfit = 0; !driving && outfit < 4; ++outfit) {
            shown = "TaskTrigger.boygirlModel.child(" + std::to_string(outfit) + ")";
            if (r_.flag(shown + ".active")) break;
        }
        const std::optional<glm::vec2> body = r_.place(shown + ".screenPosition");
        const glm::vec2 view = r_.view;
        const glm::vec2 from = body.value_or(glm::vec2{view.x * 0.5f, view.y * 0.8f});
        const std::optional<glm::vec3> at = r_.point(shown + ".position");
        // A pin at the screen's edge carries an arrow pointing out from the middle: the way to go.
        const float margin = 0.06f * std::min(view.x, view.y);
        const bool atEdge =
            pin->x < margin * 1.5f || pin->x > view.x - margin * 1.5f || pin->y > view.y - margin * 1.5f;
        const glm::vec2 arrow = *pin - view * glm::vec2{0.5f, 0.55f};
        // The arrow at the screen's foot: the marker is behind; turn round towards its side.
        if (atEdge && arrow.y > std::abs(arrow.x)) {
            r_.run("drag " + std::to_string(pin->x < view.x * 0.5f ? -0.2f : 0.2f) + " 0", 1.0 / 60.0);
            return;
        }
        // At a side edge: turn the view a little towards it too, to bring the marker into sight.
        if (atEdge && !driving)
            r_.run(std::string("drag ") + (arrow.x < 0.0f ? "-0.04" : "0.04") + " 0", 1.0 / 60.0);
        glm::vec2 push = atEdge ? glm::vec2{arrow.x, -arrow.y} : glm::vec2{pin->x - from.x, from.y - pin->y};
        if (glm::length(push) < 1.0f) push = {0.0f, 1.0f};
        push = glm::normalize(push);
        if (driving) {
            // A car goes where it points: throttle on, steer towards the pin's side.
            push = {std::clamp((pin->x - from.x) / 200.0f, -1.0f, 1.0f), pin->y < from.y ? 1.0f : -0.6f};
        }
        // Held by a wall: slide along it, one way and then the other.
        if (at && last_ && glm::length(glm::vec2{at->x - last_->x, at->z - last_->z}) < 0.05f) {
            if (++stuckSteps_ >= 3) {
                const float turn = glm::radians(stuckSteps_ / 6 % 2 == 0 ? 75.0f : -75.0f);
                push = {push.x * std::cos(turn) - push.y * std::sin(turn),
                        push.x * std::sin(turn) + push.y * std::cos(turn)};
            }
        } else {
            stuckSteps_ = 0;
        }
        last_ = at;
        char command[64];
        std::snprintf(command, sizeof command, "stick %.3f %.3f 0.1", push.x, push.y);
        r_.run(command, 0.1);
    }

    Runner& r_;
    std::optional<glm::vec3> last_;
    int stuckSteps_ = 0;
};

class ScreenSteering : public ::testing::TestWithParam<glm::vec2> {};

TEST_P(ScreenSteering, APlayerSteeringByThePinFinishesEveryLevelInGoodTime) {
    robustness::ScratchFolder data;
    Runner r(data.path().string(), GetParam());
    r.run("press PrivacyPolicyController.OnClickContinueButton");
    r.run("frames 2", 2.0 / 60);
    r.run("press MainMenuScript.playbtnfun");
    r.run("frames 2", 2.0 / 60);
    r.run("press CharacterSelection.Selected");
    r.run("frames 2", 2.0 / 60);
    ScreenPlayer player(r);
    double since = 0.0;
    for (int level = 1; level <= 10; ++level) {
        const double limit = 1.5 * kAutoplaySeconds[level - 1] - (r.time - since);
        std::string why;
        ASSERT_TRUE(player.playLevel(level, limit, why)) << why << "\n" << r.tail();
        std::printf("level %d: %.1f s (autoplay %.1f s)\n", level, r.time - since,
                    kAutoplaySeconds[level - 1]);
        since = r.time;
        if (level < 10) {
            r.run("press Dialogues.NextBTnFUn");
            r.run("frames 1", 1.0 / 60);
        }
    }
    r.run("quit");
}

// A landscape view, and a phone held upright (its pins reach the side edges sooner).
INSTANTIATE_TEST_SUITE_P(Views, ScreenSteering,
                         ::testing::Values(glm::vec2{1280, 720}, glm::vec2{1170, 2532}));

} // namespace
