// The gameplay scene: one frame mid-level with the player walking (with the crush following over
// the navigation mesh, and without), the follow camera's cast, and loading the scene (read,
// validate, build, navigation mesh).
//
// A frame is timed one by one; "median_us" is the median frame and "p99_us" the 99th percentile,
// "allocs" the heap allocations a frame makes once the walk has gone round once (counted by the
// counting allocator of tests/support), "walked_m_s" / "followed_m_s" how fast the player and the
// crush moved. The game is brought to level 2 the way a player gets there, by the headless runner
// pressing the buttons of the consent screen, the menus and the level selection; then the bench
// holds the walking stick itself and walks the player back and forth along a path near the start.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>

#include "app/game.h"
#include "app/runner/pilot.h"
#include "app/runner/runner.h"
#include "app/runner/scenario.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/motion/character_controller.h"
#include "engine/motion/navigation.h"
#include "engine/motion/spring_arm.h"
#include "engine/physics/physics.h"
#include "level/task_trigger.h"
#include "state/game_data_helper.h"
#include "state/game_save_data.h"
#include "state/reset_run.h"
#include "tests/support/counting_allocator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The level the frames are measured in: the player walks from the first frame on.
constexpr int kLevel = 2;

// From the consent screen of a first launch into level kLevel, past its loading bar.
std::string intoTheLevel() {
    return "press PrivacyPolicyController.OnClickContinueButton\n"
           "wait 1\n"
           "press MainMenuScript.playbtnfun\n"
           "wait 1\n"
           "press CharacterSelection.Selected\n"
           "wait 1.5\n"
           "press SelectionScene.LevelSelectionBtnFun(" +
           std::to_string(kLevel) +
           ")\n"
           "wait 8\n";
}

// A game set up in a data folder of its own and played into the level; `error` says why not.
class Session {
public:
    Session() {
        std::string name = (fs::temp_directory_path() / "studentday-bench-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) {
            error_ = "no scratch folder";
            return;
        }
        data_ = name;
        game::resetRun();
        game::GameSetup setup;
        setup.dataDir = data_;
        auto created = game::Game::create(setup);
        if (auto* why = std::get_if<std::string>(&created)) {
            error_ = *why;
            return;
        }
        game_ = std::move(std::get<std::unique_ptr<game::Game>>(created));
        // A player who has unlocked every level.
        game::GameSaveData::Instance().unlockLevel = 10;
        if (const game::ProgressResult saved = game::GameDataHelper::SaveProgess(); !saved)
            error_ = saved.reason;
    }
    ~Session() {
        game_.reset();
        game::resetRun();
        std::error_code ignored;
        if (!data_.empty()) fs::remove_all(data_, ignored);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs the scenario from the launch to its end; false (with `error`) when it does not get there.
    bool play(const std::string& script) {
        if (!game_ || !error_.empty()) return false;
        auto parsed = game::runner::parseScenario(script, "bench");
        if (auto* bad = std::get_if<game::runner::ScenarioError>(&parsed)) {
            error_ = bad->text("bench");
            return false;
        }
        std::ostringstream out;
        game::runner::Runner runner(world(), game_->registry(), out, out);
        runner.play(std::get<game::runner::Scenario>(std::move(parsed)));
        if (!game_->launch()) {
            error_ = "the first scene did not start";
            return false;
        }
        while (runner.betweenFrames()) world().runFrame();
        if (runner.exitCode() != 0) {
            error_ = "the way into the level failed: " +
                     out.str().substr(out.str().rfind('\n', out.str().size() - 2) + 1);
            return false;
        }
        game::runner::Pilot pilot(runner, 0);
        walker_ = pilot.walker();
        stick_ = walker_ ? walker_->joystick.get() : nullptr;
        if (!stick_ || !stick_->live()) {
            error_ = "no live walking stick in the level";
            return false;
        }
        engine::SceneObject* marker = nullptr;
        for (engine::Script* script : world().scripts())
            if (auto* trigger = dynamic_cast<game::TaskTrigger*>(script); trigger && !marker)
                marker = &trigger->object();
        if (!marker) {
            error_ = "no task trigger";
            return false;
        }
        taskAt_ = marker->position();
        return true;
    }

    engine::World& world() { return game_->world(); }
    engine::Joystick* stick() const { return stick_; }
    // The player body the stick walks.
    engine::ThirdPersonController& walker() const { return *walker_; }
    // Where the level's first task trigger is.
    engine::Vec3 taskAt() const { return taskAt_; }
    const std::string& error() const { return error_; }

private:
    fs::path data_;
    std::unique_ptr<game::Game> game_;
    engine::ThirdPersonController* walker_ = nullptr;
    engine::Joystick* stick_ = nullptr;
    engine::Vec3 taskAt_{0.0f};
    std::string error_;
};

// The player walks back and forth along a navigation path of ten metres or more from the level's
// start, one that keeps away from the first task's trigger (so the level never moves on): the
// first one found of eight ways round, starting with the way away from the task.
class Patrol {
public:
    // False when no such path is found.
    bool plan(engine::World& world, engine::Vec3 from, engine::Vec3 task) {
        const engine::Vec3 away = task - from;
        const float start = std::atan2(-away.x, -away.z);
        for (int i = 0; i < 8; ++i) {
            const float heading = start + static_cast<float>(i) * 0.785398f;
            const engine::Vec3 ahead =
                from + engine::Vec3(std::sin(heading), 0.0f, std::cos(heading)) * kReach;
            const auto to = world.navigation().nearestPoint(ahead, 4.0f);
            if (!to) continue;
            points_ = world.navigation().findPath(from, *to);
            float length = 0;
            bool clear = true;
            for (std::size_t k = 1; k < points_.size(); ++k) {
                length += glm::distance(points_[k - 1], points_[k]);
                clear = clear && groundDistance(points_[k], task) > kClearance;
            }
            if (points_.size() >= 2 && length >= 10.0f && clear) return true;
        }
        return false;
    }

    // How many times the walk has come back to its start.
    int rounds() const { return rounds_; }

    // The stick value for this frame.
    glm::vec2 stick(const engine::ThirdPersonController& walker) {
        if (groundDistance(walker.object().position(), points_[next_]) < 0.4f) {
            if (next_ + 1 == points_.size()) step_ = -1;
            if (next_ == 0) {
                step_ = 1;
                ++rounds_;
            }
            next_ = step_ > 0 ? next_ + 1 : next_ - 1;
        }
        return walker.stickToward(points_[next_]);
    }

private:
    static constexpr float kReach = 14.0f, kClearance = 5.0f;
    static float groundDistance(engine::Vec3 a, engine::Vec3 b) {
        return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
    }
    std::vector<engine::Vec3> points_;
    std::size_t next_ = 1;
    int step_ = 1;
    int rounds_ = 0;
};

void GamePlayFrame(benchmark::State& state, bool follower) {
    Session session;
    if (!session.play(intoTheLevel())) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    engine::World& world = session.world();
    engine::SceneObject* crush = world.currentScene()->findPath("Follower");
    if (!crush) {
        state.SkipWithError("the scene has no Follower");
        return;
    }
    crush->setActive(follower);
    const engine::SceneObject& body = session.walker().object();
    Patrol patrol;
    if (!patrol.plan(world, body.position(), session.taskAt())) {
        state.SkipWithError("no path to walk near the start");
        return;
    }
    auto walk = [&] { session.stick()->set(patrol.stick(session.walker())); };
    // One round of the walk first, so that everything the walk meets has happened once: paths
    // planned, buffers at their size, the doors on the way opened.
    for (int i = 0; patrol.rounds() < 1 || i < 300; ++i) {
        if (i == 60 * 120) {
            state.SkipWithError("the walk did not come back to its start in two minutes");
            return;
        }
        walk();
        world.runFrame();
    }

    std::vector<double> frames(1 << 20);
    std::size_t count = 0;
    const long before = testsupport::allocationCount();
    double walked = 0, followed = 0;
    for (auto _ : state) {
        const engine::Vec3 bodyWas = body.position(), crushWas = crush->position();
        walk();
        const auto start = Clock::now();
        world.runFrame();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (count < frames.size()) frames[count++] = seconds;
        walked += glm::distance(bodyWas, body.position());
        followed += glm::distance(crushWas, crush->position());
    }
    const long made = testsupport::allocationCount() - before;
    if (count == 0) return;
    frames.resize(count);
    std::sort(frames.begin(), frames.end());
    state.counters["median_us"] = frames[count / 2] * 1e6;
    state.counters["p99_us"] = frames[std::min(count - 1, count * 99 / 100)] * 1e6;
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    // How far the player and the crush went, a second of game time: both walk while measured.
    const double gameSeconds = static_cast<double>(count) * world.frameStep();
    state.counters["walked_m_s"] = walked / gameSeconds;
    state.counters["followed_m_s"] = followed / gameSeconds;
    if (!session.stick()->live()) state.SkipWithError("the walking stick went out of use while measuring");
}
BENCHMARK_CAPTURE(GamePlayFrame, follower, true)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK_CAPTURE(GamePlayFrame, alone, false)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The follow camera's spring arm in the gameplay scene (its casts along the arm and level under
// it): from a head at points all over the town to where the camera wants to be behind it, 4.8 m
// away at eight headings.
void CameraCast(benchmark::State& state) {
    Session session;
    if (!session.play(intoTheLevel())) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    engine::Physics& physics = session.world().physics();
    const engine::SceneObject* body = &session.walker().object();
    std::vector<std::pair<engine::Vec3, engine::Vec3>> casts;
    for (float x = -28.0f; x <= 40.0f; x += 4.0f)
        for (float z = -72.0f; z <= 48.0f; z += 4.0f)
            for (int k = 0; k < 8; ++k) {
                const float yaw = static_cast<float>(k) * 0.785398f;
                const engine::Vec3 head{x, 1.6f, z};
                casts.emplace_back(
                    head, glm::normalize(engine::Vec3(-std::sin(yaw) * 4.2f, 1.8f, -std::cos(yaw) * 4.2f)));
            }
    // (No counters of its own: the CSV report wants the same counters in every run of a program.)
    engine::SpringArm arm;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [from, direction] = casts[i++ % casts.size()];
        benchmark::DoNotOptimize(arm.snap(physics, from, direction, 4.8f, body));
    }
}
BENCHMARK(CameraCast)->Unit(benchmark::kMicrosecond);

void GamePlayLoad(benchmark::State& state) {
    Session session;
    if (!session.play(intoTheLevel())) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    engine::World& world = session.world();
    const int index = world.sceneIndex("GamePlay");
    for (auto _ : state) {
        if (!world.loadSceneNow(index)) {
            state.SkipWithError("GamePlay did not load");
            break;
        }
    }
}
BENCHMARK(GamePlayLoad)->Unit(benchmark::kMillisecond);

} // namespace
