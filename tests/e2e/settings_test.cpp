// The settings panel over the game: each setting, changed through the panel's buttons while the
// game is paused, takes effect at once on what it is for (the music's and the sounds' volume, how
// far and which way a drag turns the camera, which side the thumbs' controls sit on) and is stored
// in the preference file under its own key.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/media/audio.h"
#include "engine/services/prefs.h"
#include "engine/ui/layout.h"
#include "play_fixture.h"

namespace {

// What each voice was last given, by its clip's name.
struct Voices {
    struct Voice {
        std::string clip;
        float volume;
    };
    std::map<engine::AudioVoice, Voice> all;
    // The volume of the latest voice of that clip; -1 when none played.
    float latest(const std::string& clip) const {
        float v = -1.0f;
        for (const auto& [id, voice] : all)
            if (voice.clip == clip) v = voice.volume;
        return v;
    }
};

struct Recorder : engine::AudioBackend {
    Voices* voices;
    explicit Recorder(Voices* v) : voices(v) {}
    void start(engine::AudioVoice voice, const engine::AudioClip& clip, bool, float volume, int) override {
        voices->all[voice] = {clip.name, volume};
    }
    void stop(engine::AudioVoice) override {}
    bool playing(engine::AudioVoice) const override { return true; }
    void tune(engine::AudioVoice voice, float volume, float) override { voices->all[voice].volume = volume; }
};

// Where a UI object's centre sits across the view, 0 at the left edge and 1 at the right.
float across(e2e::Play& play, const char* path) {
    const auto place = engine::placeUiObject(play.at(path), engine::UiView{play.view, {}});
    return place ? place->centre().x / play.view.x : -1.0f;
}

// How far the follow camera turns (heading or pitch, degrees) for a drag.
float turned(e2e::Play& play, const std::string& drag, bool pitch) {
    const auto look = [&] { return pitch ? play.camera().pitch() : play.camera().heading(); };
    const float before = look();
    play.run(drag);
    return look() - before;
}

TEST(Settings, EachTakesEffectAtOnceAndIsStored) {
    struct Row {
        const char* setting;
        std::string change; // presses on the panel
        std::function<float(e2e::Play&, const Voices&)> measure;
        float before, after;
        int stored;
    };
    auto times = [](int n, const std::string& press) {
        std::string lines;
        for (int i = 0; i < n; ++i) lines += press + "\n";
        return lines;
    };
    const Row rows[] = {
        {"MusicVolume", times(5, "press SettingsMenu.changeMusic(-10)"),
         [](e2e::Play&, const Voices& v) { return v.latest("music"); }, 0.2f, 0.1f, 50},
        // The panel's own click, at the volume just chosen.
        {"SoundVolume", times(5, "press SettingsMenu.changeSound(-10)"),
         [](e2e::Play&, const Voices& v) { return v.latest("click"); }, 0.8f, 0.4f, 50},
        {"CameraSensitivity", times(10, "press SettingsMenu.changeSensitivity(10)"),
         [](e2e::Play& p, const Voices&) { return turned(p, "drag 0.1 0", false); }, 20.0f, 40.0f, 200},
        // A drag up the screen: the camera looks further up, or down once inverted.
        {"InvertCamera", "press SettingsMenu.toggleInvert",
         [](e2e::Play& p, const Voices&) { return turned(p, "drag 0 -0.05", true) > 0 ? 1.0f : -1.0f; },
         -1.0f, 1.0f, 1},
        {"LeftHanded", "press SettingsMenu.toggleLeftHanded",
         [](e2e::Play& p, const Voices&) { return across(p, "TouchControls/CharacterControls/WalkPanel"); },
         0.13f, 0.87f, 1},
        {"LeftHanded", "press SettingsMenu.toggleLeftHanded",
         [](e2e::Play& p, const Voices&) { return across(p, "Canvas/HUD/PickUpButton"); }, 0.88f, 0.12f, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting);
        Voices voices;
        e2e::Play play(std::make_unique<Recorder>(&voices));
        play.toLevelSelection();
        play.startLevel(2);
        play.run("press Dialogues.PauseBTnFun\npress SettingsMenu.open\nframes 1");
        EXPECT_NEAR(row.measure(play, voices), row.before, 0.02f);
        play.run(row.change + "\nframes 1");
        EXPECT_NEAR(row.measure(play, voices), row.after, 0.02f);
        EXPECT_EQ(engine::Prefs(play.world().prefs().file()).getInt(row.setting), row.stored);
    }
}

} // namespace
