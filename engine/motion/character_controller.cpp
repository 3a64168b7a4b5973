// The third-person controller: input step, turning, blocked movement, the animator feed.
#include "engine/motion/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/media/animator.h"
#include "engine/motion/follow_camera.h"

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

// Turns `current` (a yaw in degrees) towards `target` the short way: most of the way over a tenth
// of a second, never faster than `most` degrees per second.
float turnToward(float current, float target, float most, float dt) {
    float delta = std::fmod(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    const float eased = delta * (1.0f - std::exp(-12.0f * dt));
    return current + std::clamp(eased, -most * dt, most * dt);
}

// `v` moved towards `want` by at most `step`.
Vec3 approach(const Vec3& v, const Vec3& want, float step) {
    const Vec3 d = want - v;
    const float length = glm::length(d);
    return length <= step ? want : v + d * (step / length);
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
        // The orbit's own heading, so that where the camera stands this frame never feeds back.
        Vec3 f{0.0f};
        const FollowCamera* follow = follow_.get();
        if (!follow || &follow->object() != view) {
            follow = view->get<FollowCamera>();
            follow_ = follow;
        }
        if (follow) {
            const float heading = glm::radians(follow->steeringHeading());
            f = Vec3{std::sin(heading), 0.0f, std::cos(heading)};
        } else {
            f = flat(view->forward());
        }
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

float ThirdPersonController::speedShare(float amount) const {
    const float zone = std::clamp(deadZone, 0.0f, 0.95f);
    if (amount <= zone) return 0.0f;
    return std::pow(std::min(1.0f, (amount - zone) / (1.0f - zone)), std::max(speedCurve, 0.1f));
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
    Vec3 direction = moveDirection(stick);
    const float amount = std::min(1.0f, glm::length(direction));
    const float share = speedShare(amount);
    SceneObject& body = object();
    const Vec3 want = share > 0.0f ? direction / glm::length(direction) * (walkSpeed * share) : Vec3{0.0f};
    // Speeding up along the stick, slowing down whatever is not along it.
    const bool faster =
        glm::dot(want, want) > glm::dot(velocity_, velocity_) && glm::dot(want, velocity_) >= 0.0f;
    velocity_ = approach(velocity_, want, (faster ? acceleration : deceleration) * dt);
    if (share > 0.0f) {
        const float yaw = glm::degrees(std::atan2(direction.x, direction.z));
        const float heading = yawDegrees(body.rotation());
        body.setRotation(fromEulerDegrees(Vec3{0.0f, turnToward(heading, yaw, turnSpeed, dt), 0.0f}));
    }
    if (glm::dot(velocity_, velocity_) > 1e-8f && dt > 0.0f) {
        const Vec3 moved = w.physics().moveBody(body, shape(), velocity_ * dt);
        velocity_ = Vec3{moved.x, 0.0f, moved.z} / dt; // a wall takes the speed it blocked
        speed_ = glm::length(velocity_);
    } else {
        velocity_ = Vec3{0.0f};
        speed_ = 0.0f;
    }
    if (Animator* a = animator()) a->setFloat(speedParameter, speed_);
    if (afterInput) afterInput(*this);
}

} // namespace engine
