#pragma once
// CarTrigger: offers the get-in button while the player stands at the car; any collider leaving
// hides it. What the button does is its binding in the scene (the vehicle's get-in operation).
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

    static void bind(engine::Binder<CarTrigger>& b);
};

} // namespace game
