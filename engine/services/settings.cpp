/*
 * Keeps a table of bounded integer settings in memory, backed by the preference store. The
 * constructor fills in the fallbacks; the first get, set or setStartingQuality runs load, which
 * lays the stored values over them. Later reads come from memory, while set also writes to the
 * store. Loading and every set pass both volumes to the callback.
 */
#include "engine/services/settings.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/services/prefs.h"

namespace engine {

namespace {
// Rows are found by the Setting's numeric value, so their order must match the enumerators.
constexpr std::array<SettingRange, 6> kRanges{{
    {"MusicVolume", 0, 100, 100},
    {"SoundVolume", 0, 100, 100},
    {"CameraSensitivity", 10, 300, 100},
    {"InvertCamera", 0, 1, 0},
    {"LeftHanded", 0, 1, 0},
    {"Quality", 0, 2, Settings::kQualityHigh},
}};

std::size_t slot(Setting setting) {
    return static_cast<std::size_t>(setting);
}
} // namespace

const SettingRange& rangeOf(Setting setting) {
    return kRanges[slot(setting)];
}

Settings::Settings(Prefs& prefs, VolumesChanged volumesChanged)
    : prefs_(prefs), volumesChanged_(std::move(volumesChanged)) {
    for (std::size_t i = 0; i < kRanges.size(); ++i) values_[i] = kRanges[i].fallback;
}

void Settings::load() {
    if (loaded_) return;
    // Set before the work, so a volume callback that calls get does not load again.
    loaded_ = true;
    for (std::size_t i = 0; i < kRanges.size(); ++i) {
        const SettingRange& r = kRanges[i];
        // getInt reads 0 for a missing key, which would replace the fallback.
        if (!prefs_.hasKey(r.key)) continue;
        if (static_cast<Setting>(i) == Setting::Quality) qualityChosen_ = true;
        const int stored = prefs_.getInt(r.key);
        // A stored MusicVolume of 250 becomes 100 in memory; the store keeps 250 until the next
        // set.
        values_[i] = std::clamp(stored, r.low, r.high);
        if (values_[i] != stored)
            log().warning(std::string(r.key) + " " + std::to_string(stored) + " is out of range (" +
                          std::to_string(r.low) + "-" + std::to_string(r.high) + "); " +
                          std::to_string(values_[i]) + " is used");
    }
    applyVolumes();
}

int Settings::get(Setting setting) {
    load();
    return values_[slot(setting)];
}

bool Settings::set(Setting setting, int value) {
    load();
    const SettingRange& r = rangeOf(setting);
    value = std::clamp(value, r.low, r.high);
    values_[slot(setting)] = value;
    if (setting == Setting::Quality) qualityChosen_ = true;
    applyVolumes();
    return prefs_.setInt(r.key, value);
}

// Not written to the store, so it never counts as a chosen quality in a later run.
void Settings::setStartingQuality(int quality) {
    load();
    if (!qualityChosen_) values_[slot(Setting::Quality)] = std::clamp(quality, kQualityLow, kQualityHigh);
}

float Settings::resolutionScale() {
    constexpr std::array<float, 3> kScale{0.6f, 0.8f, 1.0f};
    return kScale[static_cast<std::size_t>(get(Setting::Quality))];
}

void Settings::applyVolumes() {
    volumesChanged_(values_[slot(Setting::MusicVolume)] / 100.0f,
                    values_[slot(Setting::SoundVolume)] / 100.0f);
}

} // namespace engine
