/*
 * Adds the front end's script classes to the registry it is given, pairing each type with a text
 * name.
 */
#include "frontend/register.h"

#include "engine/scene/binder.h"
#include "frontend/character_selection.h"
#include "frontend/end_screen.h"
#include "frontend/loading_script.h"
#include "frontend/locked_level_hint.h"
#include "frontend/main_menu_script.h"
#include "frontend/on_den.h"
#include "frontend/privacy_policy_controller.h"
#include "frontend/selection_scene.h"
#include "frontend/settings_menu.h"
#include "frontend/wide_layout.h"

namespace game {

// The names are plain strings, so renaming a class in C++ leaves its registered name unchanged;
// edit both together if they are to go on matching.
void registerFrontendClasses(engine::Registry& registry) {
    registry.add<PrivacyPolicyController>("PrivacyPolicyController");
    registry.add<MainMenuScript>("MainMenuScript");
    registry.add<OnDen>("OnDen");
    registry.add<CharacterSelection>("CharacterSelection");
    registry.add<SelectionScene>("SelectionScene");
    registry.add<LoadingScript>("LoadingScript");
    registry.add<SettingsMenu>("SettingsMenu");
    registry.add<LockedLevelHint>("LockedLevelHint");
    registry.add<EndScreen>("EndScreen");
    registry.add<WideLayout>("WideLayout");
}

} // namespace game
