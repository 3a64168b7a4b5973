#include "level/car_trigger.h"

#include "engine/core/world.h"

namespace game {

void CarTrigger::onTriggerStay(engine::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    enterinBtn->setActive(true);
    lastStay_ = world().time();
}

void CarTrigger::onUpdate() {
    // Contacts come every physics step (0.02 s): a few steps without one and the player is gone.
    constexpr double kGone = 0.1;
    if (enterinBtn->activeSelf() && world().time() - lastStay_ > kGone) enterinBtn->setActive(false);
}

void CarTrigger::onTriggerExit(engine::Collider&) {
    enterinBtn->setActive(false);
}

void CarTrigger::bind(engine::Binder<CarTrigger>& b) {
    b.field("enterinBtn", &CarTrigger::enterinBtn);
}

} // namespace game
