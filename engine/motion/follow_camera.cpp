// The follow camera: trails its target from behind and above, looking at it.
#include "engine/motion/follow_camera.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

void FollowCamera::setTarget(SceneObject* target) {
    target_ = target;
}

Vec3 FollowCamera::wanted() const {
    const SceneObject& t = *target_;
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
        lookRotation(target_->position() + Vec3(0.0f, lookHeight, 0.0f) - object().position()));
}

void FollowCamera::onLateUpdate() {
    if (!target_) return;
    SceneObject& self = object();
    const float dt = world().deltaTime();
    const float blend = damping > 0.0f ? 1.0f - std::exp(-damping * dt) : 1.0f;
    self.setPosition(glm::mix(self.position(), wanted(), blend));
    const Vec3 look = target_->position() + Vec3(0.0f, lookHeight, 0.0f) - self.position();
    if (glm::dot(look, look) > 1e-8f) self.setRotation(lookRotation(look));
}

} // namespace engine
