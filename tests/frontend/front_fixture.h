#pragma once
// Shared set-up of the front-end and world-script tests: a fresh run of the app in a private data
// and resource folder, a log capture, the "Click" object, and helpers to run frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/media/audio.h"
#include "engine/media/audio_source.h"
#include "engine/services/paths.h"
#include "frontend/register.h"
#include "level/register.h"
#include "state/reset_run.h"

namespace fixture {

// The game's shared click: an active object named "Click" whose source carries a clip.
inline engine::SceneObject& addClick(engine::Scene& scene) {
    engine::SceneObject& click = scene.createRoot("Click");
    engine::AudioSource& source = click.add<engine::AudioSource>();
    source.clip = engine::AudioClip{"Click", "Sounds/Click", "Sounds/Click.wav"};
    return click;
}

inline bool clickPlaying(engine::World& world) {
    engine::SceneObject* click = world.find("Click");
    return click && click->get<engine::AudioSource>()->isPlaying();
}

// A sound card that notes every clip started and calls `atClick` the moment the click starts, so
// that a test sees what a button had done by then (the order of a button's click and its action).
struct SoundProbe : engine::AudioBackend {
    std::vector<std::string> starts;
    std::function<void()> atClick;
    void start(engine::AudioVoice, const engine::AudioClip& clip, bool, float, int) override {
        starts.push_back(clip.name);
        if (clip.name == "Click" && atClick) atClick();
    }
    void stop(engine::AudioVoice) override {}
    bool playing(engine::AudioVoice) const override { return true; }
};
inline SoundProbe& probeSounds(engine::World& world) {
    auto probe = std::make_unique<SoundProbe>();
    SoundProbe& kept = *probe;
    world.audio().setBackend(std::move(probe));
    return kept;
}

// One app run per test: statics at their start values, saves and preferences in a folder of its own.
// `relaunch` starts the next run of the app over the same folders; `startFresh` a first launch.
class AppRun : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ =
            std::filesystem::temp_directory_path() / "studentday-tests" /
            (std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(::getpid()));
        startFresh();
    }
    void TearDown() override {
        world_.reset();
        game::resetRun();
        std::filesystem::remove_all(folder_);
    }

    void startFresh() {
        world_.reset();
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "data");
        std::filesystem::create_directories(folder_ / "assets" / "Sounds");
        std::ofstream(folder_ / "assets" / "Sounds" / "Music.wav") << "RIFF";
        engine::setDataFolder(folder_ / "data");
        engine::setResourceFolder(folder_ / "assets");
        relaunch();
    }
    void relaunch() {
        world_.reset();
        game::resetRun();
        world_ = std::make_unique<engine::World>();
    }

    engine::World& world() { return *world_; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world_->runFrame();
    }
    // Runs frames until the game time is at least `seconds` (within the engine's tolerance), or
    // fails once a frame too many has not got there (a clock that stopped).
    void runUntil(double seconds) {
        const double frameLimit = (seconds - world_->time()) / world_->frameStep() + 2;
        for (long frame = 0; world_->time() < seconds - 1e-6; ++frame) {
            if (static_cast<double>(frame) > frameLimit) {
                ADD_FAILURE() << "game time stopped at " << world_->time() << " s, short of " << seconds;
                return;
            }
            world_->runFrame();
        }
    }
    const std::filesystem::path& folder() const { return folder_; }

    engine::MemoryLog log;

private:
    std::filesystem::path folder_;
    std::unique_ptr<engine::World> world_;
};

} // namespace fixture
