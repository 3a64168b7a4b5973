#pragma once
// The front end's scene classes and statics: registration with the class registry, and the reset of
// the module's statics for tests that play several runs in one process.
namespace engine {
class Registry;
}

namespace game {

// Registers PrivacyPolicyController, MainMenuScript, OnDen, CharacterSelection, SelectionScene and
// LoadingScript, and adds resetFrontendStatics to the run reset.
void registerFrontendClasses(engine::Registry& registry);

// Restores the start values of CharacterSelection.selectednum, SelectionScene.levelNum and
// boygirlMoedl, LoadingScript.ischeckloadbar and OnDen.IsSoundCreated.
void resetFrontendStatics();

} // namespace game
