#pragma once
// SettingsMenu: the settings panel, opened from the main menu and from the pause panel. It shows the
// player's settings (engine/services/settings.h) and changes them a step per press: music and sound
// volume, camera speed, inverted camera, left-handed controls and graphics quality. Each change is
// stored and takes effect at once; the panel's bars and labels follow. The game's rules know nothing
// of it.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"
#include "engine/ui/ui.h"

namespace game {

class SettingsMenu : public engine::Script {
public:
    engine::Ref<engine::SceneObject> panel; // the settings panel, hidden until opened
    engine::Ref<engine::Image> musicBar;    // filled to the setting's share of its range
    engine::Ref<engine::Image> soundBar;
    engine::Ref<engine::Image> sensitivityBar;
    engine::Ref<engine::Text> musicText; // the value, in per cent
    engine::Ref<engine::Text> soundText;
    engine::Ref<engine::Text> sensitivityText;
    engine::Ref<engine::Text> invertText; // on its button: "On" or "Off"
    engine::Ref<engine::Text> leftHandedText;
    engine::Ref<engine::Text> qualityText; // "Low", "Medium" or "High"

    void open();
    void close();
    // By `step` per cent, within the setting's range.
    void changeMusic(int step);
    void changeSound(int step);
    void changeSensitivity(int step);
    void toggleInvert();
    void toggleLeftHanded();
    // Low, medium, high, then low again.
    void nextQuality();

    static void bind(engine::Binder<SettingsMenu>& b);

private:
    void refresh();
};

} // namespace game
