#include "level/car_trigger.h"

namespace game {

void CarTrigger::onTriggerStay(engine::Collider& other) {
    if (other.object().compareTag("Player")) enterinBtn->setActive(true);
}

void CarTrigger::onTriggerExit(engine::Collider&) {
    enterinBtn->setActive(false);
}

void CarTrigger::bind(engine::Binder<CarTrigger>& b) {
    b.field("enterinBtn", &CarTrigger::enterinBtn);
}

} // namespace game
