#pragma once
// PrivacyPolicyController: the consent screen, first scene of the list. Passes straight on when the
// player agreed in an earlier run ("PolicyAgreed" holds 1); otherwise waits for continue or quit.
#include <string>

#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace game {

class PrivacyPolicyController : public engine::Script {
public:
    // The privacy-policy page; a scene may override it. Only http and https addresses are opened.
    std::string PrivacyPolicyLink = "https://studentday.example/privacy";

    void onStart() override;

    void OnClickContinueButton();
    void OnClickQuitButton();
    void OnClickPrivayButton();

    static void bind(engine::Binder<PrivacyPolicyController>& b);
};

} // namespace game
