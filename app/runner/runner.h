#pragma once
// The headless runner: plays a scenario (or the autopilot) on a world that the app has set up,
// between the world's frames. It prints every log line as `info: TEXT` / `warning: TEXT` /
// `error: TEXT` (with timestamps, after the game time `12.350 `), `print` results as
// `= EXPR VALUE`, and a failure as one message naming the script line. The exit code says how the
// run ended: 0 done (the script's end, `quit`, or the game's own quit), 1 an expectation failed,
// 2 a bad script, 3 an action that could not be done or a script that failed (its error logged).
//
//   Runner runner(world, registry, std::cout, std::cerr, {});
//   runner.play(std::move(scenario));            // or runner.autoplay(character)
//   while (runner.betweenFrames()) world.runFrame();
//   return runner.exitCode();
//
// The desktop player calls betweenFrames before each of its frames in the same way.
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/runner/drive.h"
#include "app/runner/scenario.h"
#include "engine/core/ref.h"
#include "engine/ui/layout.h"

namespace engine {
class World;
class Registry;
class SceneObject;
class Button;
} // namespace engine

namespace game::runner {

enum ExitCode { kExitDone = 0, kExitExpectation = 1, kExitUsage = 2, kExitAction = 3 };

// Thrown inside a drive to end the run with a code and a message.
struct Stop {
    int code;
    std::string message;
};

struct RunnerSettings {
    bool timestamps = false;
    int viewWidth = 1280; // the view that taps and screen places are measured on, in pixels
    int viewHeight = 720;
    // Game seconds that a walk-to or drive-to may take before it gives up.
    double walkTimeout = 120.0;
};

class Pilot;

class Runner {
public:
    Runner(engine::World& world, const engine::Registry& registry, std::ostream& out, std::ostream& err,
           RunnerSettings settings = {});
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    void play(Scenario scenario);
    // Plays scenario lines from `in` as they arrive: each line is read, checked and run before the
    // next is read, and what it printed is flushed, so another program can play as it goes. A bad
    // line ends the run with exit 2. `in` must outlive the run.
    void playLines(std::istream& in, std::string name);
    void autoplay(int character);

    // Before each frame: runs the steps that come before it. False once the run has ended.
    bool betweenFrames();
    int exitCode() const { return exitCode_; }
    bool ended() const { return ended_; }

    // --- the commands, for the scenario and the autopilot -----------------------------------------
    // Each throws Stop when it cannot be done; `where` opens its message ("first.scenario:4").
    engine::World& world() { return world_; }
    const engine::Registry& registry() const { return registry_; }
    std::ostream& out() { return out_; }
    FrameAwaiter frame() { return FrameAwaiter{slot_}; }
    Drive runFrames(long frames);
    Drive waitSeconds(double seconds);
    // The first pressable button (scene order) whose onClick calls that operation; false when none.
    bool tryPress(const Operation& op);
    // Every button (scene order) whose onClick calls that operation, pressable or not.
    std::vector<engine::Ref<engine::Button>> buttonsCalling(const Operation& op);
    void press(const Operation& op, const std::string& where);
    void call(const Operation& op, const std::string& where);
    Drive walkTo(const Target& target, bool drive, const std::string& where,
                 const std::function<bool()>& until = {});
    void teleport(const Target& target, const std::string& where);
    void setAds(const AdsSetting& ads, const std::string& where);
    void closeAd(const std::string& where);
    engine::Value value(const Expr& expr, const std::string& where);
    void print(const Expr& expr, const std::string& where);
    void expect(const Expr& expr, const std::string& expected, const std::string& where);
    void printScene();
    // Holds every live stick at `axes` for `seconds` of game time, then lets go.
    Drive holdStick(glm::vec2 axes, double seconds, const std::string& where);
    // Touches the view at the centre of a UI object's rect through the hit test a finger takes:
    // the pressable button on top there is pressed; exit 3 when what is on top is not one.
    void tap(const Target& target, const std::string& where);
    // The view that taps and screen places are measured on.
    engine::UiView view() const;
    // Turns the shown camera as a drag by fractions of the view would, then runs one frame.
    Drive dragCamera(glm::vec2 fraction, const std::string& where);
    engine::SceneObject* resolve(const Target& target, const std::string& where);
    Pilot& pilot() { return *pilot_; }

private:
    Drive runScenario(Scenario scenario);
    // One command of a script: a failure inside it, or a script's fault while it ran, ends the run
    // with a message naming it.
    Drive runStep(const Command& command, const std::string& where);
    Drive runLines(std::istream& in, std::string name);
    Drive runCommand(const Command& command, const std::string& where);
    Drive top(Drive body);
    void end(int code);
    void end(const Stop& stop); // its message to the error stream, then its code
    // The stop of a run in which a script failed, naming the command that was running.
    Stop failed(const std::string& fault) const;

    engine::World& world_;
    const engine::Registry& registry_;
    std::ostream& out_;
    std::ostream& err_;
    RunnerSettings settings_;
    std::unique_ptr<Pilot> pilot_;
    int logSink_ = 0;
    FrameSlot slot_;
    Drive top_;
    std::string running_; // "first.scenario:4: call ...": the scenario command running now
    bool started_ = false;
    bool ended_ = false;
    int exitCode_ = kExitDone;
};

} // namespace game::runner
