#pragma once
// The front end's scene classes: registration with the class registry.
namespace engine {
class Registry;
}

namespace game {

// Registers PrivacyPolicyController, MainMenuScript, OnDen, CharacterSelection, SelectionScene,
// LoadingScript, SettingsMenu, LockedLevelHint and EndScreen.
void registerFrontendClasses(engine::Registry& registry);

} // namespace game
