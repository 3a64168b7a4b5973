/*
 * Turns button presses on the settings panel into stored settings and redraws the panel from them.
 * Each change follows one path: write the new value to the world's settings, play the click, then
 * call refresh, which reads every shown setting back. The panel keeps no copy of a value, so the
 * settings object is the single source of what it displays.
 */
#include "frontend/settings_menu.h"

#include <array>
#include <string>

#include "engine/core/world.h"
#include "engine/services/settings.h"
#include "level/click_sound.h"

namespace game {

namespace {

using engine::Setting;

// The step may be negative, and the sum is handed to set without being limited here.
void change(engine::World& world, Setting setting, int step) {
    engine::Settings& settings = world.settings();
    settings.set(setting, settings.get(setting) + step);
}

// The bar shows the place within the range, the text the raw value: in a range of 50 to 150, a
// value of 75 fills 0.25 of the bar and reads "75%". Either widget may be null and is then
// skipped.
void showShare(engine::World& world, Setting setting, engine::Image* bar, engine::Text* text) {
    const int value = world.settings().get(setting);
    const engine::SettingRange& range = engine::rangeOf(setting);
    if (bar)
        bar->setFillAmount(static_cast<float>(value - range.low) /
                           static_cast<float>(range.high - range.low));
    if (text) text->text = std::to_string(value) + "%";
}

void showLabel(engine::Text* text, const char* label) {
    if (text) text->text = label;
}

} // namespace

void SettingsMenu::open() {
    playClickSound(world());
    // Refreshed before the panel is shown, so it never appears with old values.
    refresh();
    if (panel) panel->setActive(true);
}

void SettingsMenu::close() {
    playClickSound(world());
    if (panel) panel->setActive(false);
}

void SettingsMenu::changeMusic(int step) {
    change(world(), Setting::MusicVolume, step);
    playClickSound(world());
    refresh();
}

void SettingsMenu::changeSound(int step) {
    change(world(), Setting::SoundVolume, step);
    playClickSound(world()); // at the new volume: the player hears what they chose
    refresh();
}

void SettingsMenu::changeSensitivity(int step) {
    change(world(), Setting::CameraSensitivity, step);
    playClickSound(world());
    refresh();
}

void SettingsMenu::toggleInvert() {
    engine::Settings& settings = world().settings();
    settings.set(Setting::InvertCamera, settings.invertCamera() ? 0 : 1);
    playClickSound(world());
    refresh();
}

void SettingsMenu::toggleLeftHanded() {
    engine::Settings& settings = world().settings();
    settings.set(Setting::LeftHanded, settings.leftHanded() ? 0 : 1);
    playClickSound(world());
    refresh();
}

void SettingsMenu::nextQuality() {
    engine::Settings& settings = world().settings();
    // The remainder wraps the last level round: 2 becomes 3 % 3 = 0, so "High" is followed by
    // "Low".
    settings.set(Setting::Quality, (settings.get(Setting::Quality) + 1) % 3);
    playClickSound(world());
    refresh();
}

// Reads the values back instead of taking them from the caller, so the panel shows what the
// settings hold even if a step was not applied in full.
void SettingsMenu::refresh() {
    engine::World& w = world();
    showShare(w, Setting::MusicVolume, musicBar.get(), musicText.get());
    showShare(w, Setting::SoundVolume, soundBar.get(), soundText.get());
    showShare(w, Setting::CameraSensitivity, sensitivityBar.get(), sensitivityText.get());
    engine::Settings& settings = w.settings();
    showLabel(invertText.get(), settings.invertCamera() ? "On" : "Off");
    showLabel(leftHandedText.get(), settings.leftHanded() ? "On" : "Off");
    constexpr std::array<const char*, 3> kQuality{"Low", "Medium", "High"};
    // The stored quality must be 0 to 2, as this index is not checked; the names stand in the
    // order nextQuality steps through.
    showLabel(qualityText.get(), kQuality[static_cast<std::size_t>(settings.get(Setting::Quality))]);
}

void SettingsMenu::bind(engine::Binder<SettingsMenu>& b) {
    b.field("panel", &SettingsMenu::panel)
        .field("musicBar", &SettingsMenu::musicBar)
        .field("soundBar", &SettingsMenu::soundBar)
        .field("sensitivityBar", &SettingsMenu::sensitivityBar)
        .field("musicText", &SettingsMenu::musicText)
        .field("soundText", &SettingsMenu::soundText)
        .field("sensitivityText", &SettingsMenu::sensitivityText)
        .field("invertText", &SettingsMenu::invertText)
        .field("leftHandedText", &SettingsMenu::leftHandedText)
        .field("qualityText", &SettingsMenu::qualityText)
        .method("open", &SettingsMenu::open)
        .method("close", &SettingsMenu::close)
        .method("changeMusic", &SettingsMenu::changeMusic)
        .method("changeSound", &SettingsMenu::changeSound)
        .method("changeSensitivity", &SettingsMenu::changeSensitivity)
        .method("toggleInvert", &SettingsMenu::toggleInvert)
        .method("toggleLeftHanded", &SettingsMenu::toggleLeftHanded)
        .method("nextQuality", &SettingsMenu::nextQuality);
}

} // namespace game
