/*
 * Shows the pick-up button during contact and hides it on exit, without checking whose collider it
 * is.
 */
#include "level/food_pick_trigger.h"

#include "engine/ui/ui.h"

namespace game {

void FoodPickTrigger::onTriggerStay(engine::Collider&) {
    pickUpBTN->setActive(true);
    // The director's EatingFun disables these components, so activating the object alone would not
    // be enough.
    pickUpBTN->get<engine::Image>()->setEnabled(true);
    pickUpBTN->get<engine::Button>()->setEnabled(true);
}

void FoodPickTrigger::onTriggerExit(engine::Collider&) {
    pickUpBTN->setActive(false);
    pickUpBTN->get<engine::Image>()->setEnabled(false);
    pickUpBTN->get<engine::Button>()->setEnabled(false);
}

void FoodPickTrigger::bind(engine::Binder<FoodPickTrigger>& b) {
    b.field("pickUpBTN", &FoodPickTrigger::pickUpBTN);
}

} // namespace game
