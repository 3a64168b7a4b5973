// The third-person controller: input step, turning, blocked movement, the animator feed.
#include "engine/motion/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/media/animator.h"
#include "engine/ui/touch.h"

namespace engine {

ThirdPersonController::~ThirdPersonController() {
    withdraw(*this, world_);
}

void ThirdPersonController::onAttach() {
    world_ = &world();
    announce(*this);
}

namespace {
// A direction on the ground, unit length, or zero.
Vec3 flat(Vec3 v) {
    v.y = 0.0f;
    const float length = glm::length(v);
    return length > 1e-6f ? v / length : Vec3{0.0f};
}

// Turns `current` (a yaw in degrees) towards `target` by at most `step` degrees, the short way.
float turnToward(float current, float target, float step) {
    float delta = std::fmod(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    return current + std::clamp(delta, -step, step);
}
} // namespace

Animator* ThirdPersonController::animator() const {
    if (Animator* a = animator_.get()) return a;
    Animator* found = findAnimator(object());
    animator_ = found;
    return found;
}

Vec3 ThirdPersonController::moveDirection(glm::vec2 stick) const {
    Vec3 forward{0.0f, 0.0f, 1.0f};
    if (const SceneObject* view = camera.get()) {
        const Vec3 f = flat(view->forward());
        if (glm::dot(f, f) > 0.0f) forward = f;
    }
    const Vec3 right{forward.z, 0.0f, -forward.x}; // y up, left-handed: right of forward
    return right * stick.x + forward * stick.y;
}

glm::vec2 ThirdPersonController::stickToward(const Vec3& worldPoint) const {
    const Vec3 want = flat(worldPoint - object().position());
    if (glm::dot(want, want) == 0.0f) return glm::vec2{0.0f};
    // Solve moveDirection(stick) = want: the view's forward and right are orthonormal on the ground.
    const Vec3 forward = moveDirection({0.0f, 1.0f});
    const Vec3 right = moveDirection({1.0f, 0.0f});
    return {glm::dot(want, right), glm::dot(want, forward)};
}

BodyShape ThirdPersonController::shape() const {
    BodyShape s;
    s.kind = BodyShape::Kind::Capsule;
    s.radius = radius;
    s.height = height;
    s.center = Vec3(0.0f, height * 0.5f, 0.0f);
    return s;
}

void ThirdPersonController::onUpdate() {
    World& w = world();
    if (w.timeScale() <= 0.0f) return;
    const float dt = w.deltaTime();
    const glm::vec2 stick = joystick ? joystick->value() : glm::vec2{0.0f};
    const Vec3 direction = moveDirection(stick);
    const float amount = std::min(1.0f, glm::length(direction));
    SceneObject& body = object();
    if (amount > 1e-4f) {
        const Vec3 heading = direction / glm::length(direction);
        const float yaw = glm::degrees(std::atan2(heading.x, heading.z));
        Vec3 euler = body.eulerAngles();
        euler.y = turnToward(euler.y, yaw, turnSpeed * dt);
        body.setRotation(fromEulerDegrees(Vec3{0.0f, euler.y, 0.0f}));
        const Vec3 moved = w.physics().moveBody(body, shape(), heading * (walkSpeed * amount * dt));
        speed_ = dt > 0.0f ? glm::length(Vec3{moved.x, 0.0f, moved.z}) / dt : 0.0f;
    } else {
        speed_ = 0.0f;
    }
    if (Animator* a = animator()) a->setFloat(speedParameter, speed_);
    if (afterInput) afterInput(*this);
}

} // namespace engine
