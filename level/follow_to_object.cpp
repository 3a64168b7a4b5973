/*
 * Measures the offset to the target once in onStart, then reapplies it on each update.
 */
#include "level/follow_to_object.h"

namespace game {

void FollowToObject::onStart() {
    offSets = object().position() - mTarget->position();
}

void FollowToObject::onUpdate() {
    object().setPosition(mTarget->position() + offSets);
    // Uses the position just set, so the view direction comes out as -offSets, which must not be
    // zero.
    object().setRotation(
        engine::lookRotation(mTarget->position() - object().position(), engine::Vec3{0.0f, 1.0f, 0.0f}));
}

void FollowToObject::bind(engine::Binder<FollowToObject>& b) {
    b.field("mTarget", &FollowToObject::mTarget).field("offSets", &FollowToObject::offSets);
}

} // namespace game
