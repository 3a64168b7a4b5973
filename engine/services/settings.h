#pragma once
// The player's settings: music and sound volume, how fast and which way a drag turns the camera,
// the hand the controls are laid out for, and the graphics quality. They live in the preference
// store beside the game's own keys (prefs.txt: MusicVolume, SoundVolume, CameraSensitivity,
// InvertCamera, LeftHanded, Quality) and are read on first use; a stored value out of range reads
// as the nearest allowed one, with a warning, and a missing key reads as its default. A change is
// stored at once and, for the volumes, handed to the audio system at once; the camera, the screen
// layout and the renderer read the values where they use them.
#include <array>
#include <functional>
#include <string_view>

namespace engine {

class Prefs;

enum class Setting { MusicVolume, SoundVolume, CameraSensitivity, InvertCamera, LeftHanded, Quality };

// A setting's key in the preference store and the values it takes.
struct SettingRange {
    std::string_view key;
    int low;
    int high;
    int fallback; // when the key is missing
};
const SettingRange& rangeOf(Setting setting);

class Settings {
public:
    // Hears the music and sound gains (0..1) whenever they may have changed: the world hands them to
    // the audio system, which lives above the services.
    using VolumesChanged = std::function<void(float music, float sound)>;
    Settings(Prefs& prefs, VolumesChanged volumesChanged);

    // Reads the stored values (once) and hands the volumes on.
    void load();
    int get(Setting setting);
    // Stores the value, brought into range; false when the file could not be written (the value
    // still holds for this run).
    bool set(Setting setting, int value);
    // The quality used while the player has chosen none (the browser picks it from the device).
    void setStartingQuality(int quality);

    float musicGain() { return get(Setting::MusicVolume) / 100.0f; }
    float soundGain() { return get(Setting::SoundVolume) / 100.0f; }
    float cameraSensitivity() { return get(Setting::CameraSensitivity) / 100.0f; }
    bool invertCamera() { return get(Setting::InvertCamera) != 0; }
    bool leftHanded() { return get(Setting::LeftHanded) != 0; }
    // Quality 0 (low) draws no shadows and scales the 3D view's resolution down for slow phones.
    bool shadows() { return get(Setting::Quality) > 0; }
    float resolutionScale();

    static constexpr int kQualityLow = 0, kQualityMedium = 1, kQualityHigh = 2;

private:
    void applyVolumes();

    Prefs& prefs_;
    VolumesChanged volumesChanged_;
    bool loaded_ = false;
    bool qualityChosen_ = false; // the store holds a Quality
    std::array<int, 6> values_{};
};

} // namespace engine
