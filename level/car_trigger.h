#pragma once
// CarTrigger: offers the get-in button while the player stands at the car; any collider leaving
// hides it, and so does a player who is no longer there without having left (hidden by getting in,
// which raises no exit). What the button does is its binding in the scene (the vehicle's get-in).
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/physics/collider.h"
#include "engine/scene/binder.h"

namespace game {

class CarTrigger : public engine::Script {
public:
    engine::Ref<engine::SceneObject> enterinBtn; // the play screen's get-in button

    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onUpdate() override;

    static void bind(engine::Binder<CarTrigger>& b);

private:
    double lastStay_ = -1.0; // game time of the last contact with the player
};

} // namespace game
