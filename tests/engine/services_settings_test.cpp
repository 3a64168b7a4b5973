// The player's settings in the preference file: a stored value reads within its range (the nearest
// allowed one, with a warning, when it is not), a file written before the settings existed reads as
// the defaults with the game's own keys untouched, a change is stored at once, and the volumes
// reach the voices already playing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/media/audio.h"
#include "engine/services/prefs.h"
#include "engine/services/settings.h"

namespace {

namespace fs = std::filesystem;
using engine::Setting;

// Remembers the volume each voice was last given.
struct VolumeRecorder : engine::AudioBackend {
    std::map<engine::AudioVoice, float>* volumes;
    explicit VolumeRecorder(std::map<engine::AudioVoice, float>* v) : volumes(v) {}
    void start(engine::AudioVoice voice, const engine::AudioClip&, bool, float volume, int) override {
        (*volumes)[voice] = volume;
    }
    void stop(engine::AudioVoice) override {}
    bool playing(engine::AudioVoice) const override { return true; }
    void tune(engine::AudioVoice voice, float volume, float) override { (*volumes)[voice] = volume; }
};

// The world's hook: the gains go to the audio system.
engine::Settings::VolumesChanged gainsOf(engine::AudioSystem& audio) {
    return [&audio](float music, float sound) {
        audio.setGain(engine::AudioChannel::Music, music);
        audio.setGain(engine::AudioChannel::Sound, sound);
    };
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("studentday-settings-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / "prefs.txt";
    }
    void TearDown() override { fs::remove_all(folder); }
    void writeRaw(const std::string& lines) {
        std::ofstream(file, std::ios::binary) << "studentday-prefs 1\n" << lines;
    }
    fs::path folder, file;
};

TEST_F(SettingsFile, StoredValuesReadWithinTheirRanges) {
    struct Case {
        const char* stored;
        Setting setting;
        int reads;
        bool warns;
    };
    const Case cases[] = {
        {"", Setting::MusicVolume, 100, false}, // a file from before the settings: the defaults
        {"", Setting::CameraSensitivity, 100, false},
        {"", Setting::LeftHanded, 0, false},
        {"", Setting::Quality, 2, false},
        {"MusicVolume=35\n", Setting::MusicVolume, 35, false},
        {"SoundVolume=-4\n", Setting::SoundVolume, 0, true},
        {"SoundVolume=101\n", Setting::SoundVolume, 100, true},
        {"CameraSensitivity=5\n", Setting::CameraSensitivity, 10, true},
        {"CameraSensitivity=300\n", Setting::CameraSensitivity, 300, false},
        {"CameraSensitivity=2147483647\n", Setting::CameraSensitivity, 300, true},
        {"InvertCamera=1\n", Setting::InvertCamera, 1, false},
        {"InvertCamera=7\n", Setting::InvertCamera, 1, true},
        {"LeftHanded=-1\n", Setting::LeftHanded, 0, true},
        {"Quality=0\n", Setting::Quality, 0, false},
        {"Quality=3\n", Setting::Quality, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        writeRaw(std::string("PolicyAgreed=1\n") + c.stored);
        engine::MemoryLog log;
        engine::Prefs prefs(file);
        engine::AudioSystem audio;
        engine::Settings settings(prefs, gainsOf(audio));
        EXPECT_EQ(settings.get(c.setting), c.reads);
        EXPECT_EQ(log.lines().size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Warning);
            EXPECT_NE(log.lines()[0].text.find(std::string(engine::rangeOf(c.setting).key)),
                      std::string::npos);
        }
        EXPECT_EQ(prefs.getInt("PolicyAgreed"), 1); // the game's own key keeps its meaning
    }
}

TEST_F(SettingsFile, AChangeIsStoredAndReachesThePlayingVoicesAtOnce) {
    writeRaw("PolicyAgreed=1\n");
    std::map<engine::AudioVoice, float> volumes;
    engine::Prefs prefs(file);
    engine::AudioSystem audio;
    audio.setBackend(std::make_unique<VolumeRecorder>(&volumes));
    engine::Settings settings(prefs, gainsOf(audio));
    settings.load();
    const engine::AudioVoice music = audio.start({}, true, 0.2f, 215, 1.0f, engine::AudioChannel::Music);
    const engine::AudioVoice click = audio.start({}, false, 0.8f, 128);
    EXPECT_FLOAT_EQ(volumes[music], 0.2f);

    EXPECT_TRUE(settings.set(Setting::MusicVolume, 40));
    EXPECT_FLOAT_EQ(volumes[music], 0.08f);
    EXPECT_FLOAT_EQ(volumes[click], 0.8f);
    EXPECT_TRUE(settings.set(Setting::SoundVolume, 150)); // brought into range
    EXPECT_EQ(settings.get(Setting::SoundVolume), 100);
    EXPECT_TRUE(settings.set(Setting::SoundVolume, 0));
    EXPECT_FLOAT_EQ(volumes[click], 0.0f);
    // A voice started later starts at the setting's volume.
    EXPECT_FLOAT_EQ(volumes[audio.start({}, false, 0.8f, 128)], 0.0f);

    engine::Prefs next(file);
    EXPECT_EQ(next.getInt("MusicVolume"), 40);
    EXPECT_EQ(next.getInt("SoundVolume"), 0);
    EXPECT_EQ(next.getInt("PolicyAgreed"), 1);
}

TEST_F(SettingsFile, TheDevicesStartingQualityHoldsUntilThePlayerChooses) {
    engine::AudioSystem audio;
    {
        engine::Prefs prefs(file);
        engine::Settings settings(prefs, gainsOf(audio));
        settings.setStartingQuality(engine::Settings::kQualityLow);
        EXPECT_FALSE(settings.shadows());
        EXPECT_FALSE(prefs.hasKey("Quality")); // not stored: a better device later starts higher
        settings.set(Setting::Quality, engine::Settings::kQualityMedium);
        settings.setStartingQuality(engine::Settings::kQualityLow);
        EXPECT_EQ(settings.get(Setting::Quality), engine::Settings::kQualityMedium);
    }
    engine::Prefs prefs(file);
    engine::Settings settings(prefs, gainsOf(audio));
    settings.setStartingQuality(engine::Settings::kQualityHigh);
    EXPECT_EQ(settings.get(Setting::Quality), engine::Settings::kQualityMedium);
}

} // namespace
