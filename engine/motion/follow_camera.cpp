// The follow camera: trails its target from behind and above, looking at it.
#include "engine/motion/follow_camera.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/motion/character_controller.h"

namespace engine {

void FollowCamera::setTarget(SceneObject* target) {
    target_ = target;
}

SceneObject* FollowCamera::followed() const {
    SceneObject* t = target_.get();
    if (!t || t->activeInHierarchy() || !t->parent()) return t;
    const SceneObject& group = *t->parent();
    for (std::size_t i = 0; i < group.childCount(); ++i) {
        SceneObject& sibling = group.child(i);
        if (sibling.activeInHierarchy() && sibling.get<ThirdPersonController>()) return &sibling;
    }
    return t;
}

Vec3 FollowCamera::wanted() const {
    const SceneObject& t = *followed();
    Vec3 back = -t.forward();
    back.y = 0.0f;
    const float length = glm::length(back);
    back = length > 1e-6f ? back / length : Vec3{0.0f, 0.0f, -1.0f};
    return t.position() + back * distance + Vec3(0.0f, height, 0.0f);
}

void FollowCamera::snap() {
    if (!target_) return;
    object().setPosition(wanted());
    object().setRotation(
        lookRotation(followed()->position() + Vec3(0.0f, lookHeight, 0.0f) - object().position()));
}

void FollowCamera::onLateUpdate() {
    if (!target_) return;
    SceneObject& self = object();
    const float dt = world().deltaTime();
    const float blend = damping > 0.0f ? 1.0f - std::exp(-damping * dt) : 1.0f;
    self.setPosition(glm::mix(self.position(), wanted(), blend));
    const Vec3 look = followed()->position() + Vec3(0.0f, lookHeight, 0.0f) - self.position();
    if (glm::dot(look, look) > 1e-8f) self.setRotation(lookRotation(look));
}

} // namespace engine
