#pragma once
// FoodPickTrigger: offers the pick-up button while any collider stands at the food.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/physics/collider.h"
#include "engine/scene/binder.h"

namespace game {

class FoodPickTrigger : public engine::Script {
public:
    engine::Ref<engine::SceneObject> pickUpBTN; // the play screen's pick-up button (image and button)

    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    static void bind(engine::Binder<FoodPickTrigger>& b);
};

} // namespace game
