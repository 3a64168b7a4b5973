#pragma once
// MainMenuScript: the main menu. Asks for the banner on start; play, rate and exit (with its yes / no
// panel). Each handler does its action first and plays the click sound after it.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace game {

class MainMenuScript : public engine::Script {
public:
    engine::Ref<engine::SceneObject> exitpannel; // the exit-confirmation panel

    void onStart() override;

    void playbtnfun();
    void ratebtnfun();
    void exitbtnfun();
    void nobtn();
    void yesbtn();

    static void bind(engine::Binder<MainMenuScript>& b);
};

} // namespace game
