#pragma once
// The game as the end-to-end tests play it: launched on a fresh data folder, driven by scenario lines
// through the runner and by hand between them (a thumb on the sticks, frames one by one).
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "app/game.h"
#include "app/runner/expr.h"
#include "app/runner/runner.h"
#include "app/runner/scenario.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/media/audio.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/vehicle.h"
#include "state/reset_run.h"

namespace e2e {

// The game launched on a fresh data folder, played by scenario lines and by hand between them.
class Play {
public:
    // `sound`, when given, is the audio backend from the launch on (a test's ear).
    explicit Play(std::unique_ptr<engine::AudioBackend> sound = nullptr) {
        std::string pattern = (std::filesystem::temp_directory_path() / "feel-test-XXXXXX").string();
        dataDir_ = ::mkdtemp(pattern.data());
        game::GameSetup setup;
        setup.dataDir = dataDir_;
        auto created = game::Game::create(setup);
        if (auto* error = std::get_if<std::string>(&created)) throw std::runtime_error(*error);
        game_ = std::move(std::get<std::unique_ptr<game::Game>>(created));
        if (sound) game_->world().audio().setBackend(std::move(sound));
        game_->launch();
    }
    // From the consent screen to the level selection.
    void toLevelSelection() {
        run("press PrivacyPolicyController.OnClickContinueButton\nframes 2\npress MainMenuScript.playbtnfun\n"
            "frames 2\npress CharacterSelection.Selected\nframes 2");
    }
    ~Play() {
        game_.reset();
        game::resetRun();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }

    engine::World& world() { return game_->world(); }
    // The view that the runner's taps and screen places are measured on.
    glm::vec2 view{1280.0f, 720.0f};
    void run(const std::string& lines) {
        auto parsed = game::runner::parseScenario(lines, "test");
        ASSERT_TRUE(std::holds_alternative<game::runner::Scenario>(parsed));
        auto scenario = std::get<game::runner::Scenario>(std::move(parsed));
        ASSERT_FALSE(game::runner::checkScenario(scenario, game_->registry()));
        std::ostringstream out;
        game::runner::RunnerSettings settings;
        settings.viewWidth = static_cast<int>(view.x);
        settings.viewHeight = static_cast<int>(view.y);
        game::runner::Runner runner(world(), game_->registry(), out, out, settings);
        runner.play(std::move(scenario));
        while (runner.betweenFrames()) world().runFrame();
        ASSERT_EQ(runner.exitCode(), 0) << out.str();
    }
    // Level n set up through the loading bar, on foot and in control (level 1 after the alarm).
    void startLevel(int n) {
        run("call SelectionScene.LevelSelectionBtnFun(" + std::to_string(n) + ")\nframes 41");
        if (n == 1) run("press GameControllerScript.AlarmBtnFun\nwait 5.1");
    }
    // An expression's value now, as the runner reads it.
    engine::Value value(const std::string& text) {
        const auto parsed = game::runner::parseExpr(text);
        if (!parsed.expr) throw std::runtime_error(parsed.error);
        engine::UiView on;
        on.size = view;
        return game::runner::evaluate(*parsed.expr, world(), game_->registry(), on);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world().runFrame();
    }
    // What a thumb on the screen does: every live stick held at `axes` for `n` frames.
    void hold(glm::vec2 axes, int n, const std::function<void()>& eachFrame = {}) {
        for (int i = 0; i < n; ++i) {
            for (engine::Joystick* j : engine::liveJoysticks(world())) j->set(axes);
            world().runFrame();
            if (eachFrame) eachFrame();
        }
        for (engine::Joystick* j : engine::liveJoysticks(world())) j->release();
    }
    engine::SceneObject& at(const char* path) {
        engine::SceneObject* o = world().currentScene()->findPath(path);
        if (!o) throw std::runtime_error(std::string("no object at ") + path);
        return *o;
    }
    engine::FollowCamera& camera() { return *at("Cameras/ThirdPersonCamera").get<engine::FollowCamera>(); }
    engine::SceneObject& body() { return *camera().followed(); }
    engine::VehicleController& car() { return *at("Car").get<engine::VehicleController>(); }

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<game::Game> game_;
};

} // namespace e2e
