/*
 * Gates the game on a stored preference. onStart skips ahead when the player has agreed, and the
 * continue button records the agreement while moving on. Both load the scene after the current one
 * by index, so the scene order decides where the player lands.
 */
#include "frontend/privacy_policy_controller.h"

#include "engine/core/world.h"
#include "engine/services/device.h"
#include "engine/services/prefs.h"

namespace game {

void PrivacyPolicyController::onStart() {
    // Only the value 1 counts as agreement; any other keeps the screen up.
    if (world().prefs().getInt("PolicyAgreed") == 1) {
        world().loadScene(world().currentSceneIndex() + 1);
        object().setActive(false);
    }
}

void PrivacyPolicyController::OnClickContinueButton() {
    world().loadScene(world().currentSceneIndex() + 1);
    world().prefs().setInt("PolicyAgreed", 1);
    object().setActive(false);
}

void PrivacyPolicyController::OnClickQuitButton() {
    // Nothing is stored here, so the next launch asks again.
    world().quit();
}

void PrivacyPolicyController::OnClickPrivayButton() {
    world().device().openAddress(PrivacyPolicyLink);
}

void PrivacyPolicyController::bind(engine::Binder<PrivacyPolicyController>& b) {
    b.field("PrivacyPolicyLink", &PrivacyPolicyController::PrivacyPolicyLink)
        .method("OnClickContinueButton", &PrivacyPolicyController::OnClickContinueButton)
        .method("OnClickQuitButton", &PrivacyPolicyController::OnClickQuitButton)
        .method("OnClickPrivayButton", &PrivacyPolicyController::OnClickPrivayButton);
}

} // namespace game
