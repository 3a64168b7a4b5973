// The follow camera: its orbit, the player's turning, the slow ease behind, placement and the arm.
#include "engine/motion/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/motion/character_controller.h"

namespace engine {

namespace {

// The short way from one heading to another, degrees in -180..180.
float headingDelta(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

float headingOf(const Vec3& v) {
    return glm::degrees(std::atan2(v.x, v.z));
}
} // namespace

void FollowCamera::setTarget(SceneObject* target) {
    target_ = target;
    placed_ = false;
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

void FollowCamera::turn(float yawDegrees, float pitchDegrees) {
    if (!std::isfinite(yawDegrees) || !std::isfinite(pitchDegrees)) return;
    yaw_ = std::fmod(yaw_ + yawDegrees, 360.0f);
    pitch_ = std::clamp(pitch_ + pitchDegrees, minPitch, maxPitch);
    forwardTime_ = 0.0f; // the player chose this view: no easing away from it for a while
}

void FollowCamera::drag(glm::vec2 fraction) {
    turn(fraction.x * dragDegrees, fraction.y * dragDegrees * 0.5f);
}

Vec3 FollowCamera::head(const SceneObject& body) const {
    return body.position() + Vec3(0.0f, lookHeight, 0.0f);
}

Vec3 FollowCamera::back(float lift) const {
    const float yaw = glm::radians(yaw_), pitch = glm::radians(std::min(pitch_ + lift, maxPitch));
    return {-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
}

void FollowCamera::onEnable() {
    placed_ = false;
}

void FollowCamera::onDisable() {
    arm_.clearFades();
    showBody(nullptr);
}

void FollowCamera::showBody(SceneObject* body, float fade) {
    SceneObject* was = faded_.get();
    if (was && (was != body || fade >= 1.0f)) setFadeBelow(*was, 1.0f);
    faded_ = fade < 1.0f ? body : nullptr;
    if (body && fade < 1.0f) setFadeBelow(*body, fade);
}

void FollowCamera::snap() {
    SceneObject* body = followed();
    if (!body) return;
    // Behind the body, facing what comes next, else the way the body faces.
    Vec3 ahead = lookToward ? lookToward->position() - body->position() : Vec3{0.0f};
    ahead.y = 0.0f;
    if (glm::dot(ahead, ahead) < 0.25f) ahead = Vec3{body->forward().x, 0.0f, body->forward().z};
    if (glm::dot(ahead, ahead) > 1e-8f) yaw_ = headingOf(ahead);
    const float rise = height - lookHeight;
    pitch_ = std::clamp(glm::degrees(std::atan2(rise, std::max(0.1f, distance))), minPitch, maxPitch);
    lastBodyPosition_ = body->position();
    lastFollowed_ = body;
    forwardTime_ = 0.0f;
    eased_ = 0.0f;
    Physics& physics = world().physics();
    lift_ = wantedLift(physics, *body, arm_.reach(physics, head(*body), back(), armLength(), body));
    place(arm_.snap(physics, head(*body), back(lift_), armLength(), body));
    placed_ = true;
    showBody(nullptr);
}

// Raised by steps until the arm has room enough; failing that, to the step with the most room.
// `low` and the reaches compared are the room along the arm before its least length is applied.
float FollowCamera::wantedLift(Physics& physics, const SceneObject& body, float low) {
    const float wanted = armLength();
    const float roomy = 0.6f * wanted;
    if (low >= roomy) return 0.0f;
    float best = 0.0f, bestReach = low + 0.3f; // not worth rising for less
    const float top = std::max(0.0f, std::min(maxPitch, kSqueezedPitch) - pitch_);
    for (int step = 1; step <= 4; ++step) {
        const float lift = top * static_cast<float>(step) / 4.0f;
        const float reach = arm_.reach(physics, head(body), back(lift), wanted, &body);
        if (reach > bestReach) {
            best = lift;
            bestReach = reach;
        }
        if (reach >= roomy) break;
    }
    // Pressed against a wall, no rise finds room: the arm keeps its least length through the wall
    // (which fades), looking down over the shoulder as from three-quarters high.
    if (best == 0.0f && low < arm_.minLength) best = std::max(0.0f, kPressedPitch - pitch_);
    return best;
}

float FollowCamera::armLength() const {
    return glm::length(Vec3{distance, height - lookHeight, 0.0f});
}

// The camera looks along its arm, a little above the head, so that the body stands low on the
// screen with the way ahead above it; its heading is exactly the orbit's.
void FollowCamera::place(const Vec3& at) {
    constexpr float kLookAbove = 6.0f; // degrees
    object().setPosition(at);
    object().setRotation(lookRotation(-back(lift_ - kLookAbove)));
}

// Walking forward for a while (away from the camera, within 45 degrees), the view eases round to
// the body's heading; any other walk, a stop or a turn by the player starts the wait again.
void FollowCamera::easeBehind(const SceneObject& body, float dt) {
    Vec3 moved = body.position() - lastBodyPosition_;
    moved.y = 0.0f;
    const float speed = dt > 0.0f ? glm::length(moved) / dt : 0.0f;
    if (speed < 0.1f) eased_ = 0.0f; // standing: the stick means the view as it is
    const bool forward = speed > 0.5f && std::abs(headingDelta(yaw_, headingOf(moved))) < 45.0f;
    forwardTime_ = forward ? forwardTime_ + dt : 0.0f;
    if (forwardTime_ < followDelay) return;
    const float step = headingDelta(yaw_, headingOf(body.forward())) * (1.0f - std::exp(-followRate * dt));
    yaw_ += step;
    eased_ += step;
}

void FollowCamera::onLateUpdate() {
    SceneObject* body = followed();
    if (!body) return;
    // A hidden body (in the car, in a cut scene) is not followed; shown again, it is placed anew.
    if (!body->activeInHierarchy()) {
        placed_ = false;
        return;
    }
    if (!placed_) {
        snap();
        return;
    }
    const float dt = world().deltaTime();
    if (body != lastFollowed_.get()) { // a change of clothes: the new variant stands elsewhere
        lastFollowed_ = body;
        lastBodyPosition_ = body->position();
    }
    easeBehind(*body, dt);
    lastBodyPosition_ = body->position();
    Physics& physics = world().physics();
    const float low = arm_.reach(physics, head(*body), back(), armLength(), body);
    lift_ += (wantedLift(physics, *body, low) - lift_) * (1.0f - std::exp(-3.0f * dt));
    if (lift_ < 0.01f) lift_ = 0.0f;
    const Vec3 at = lift_ == 0.0f ? arm_.place(head(*body), back(), low, dt)
                                  : arm_.place(physics, head(*body), back(lift_), armLength(), dt, body);
    place(at);
    arm_.fadeHiders(world(), at, body->position() + Vec3(0.0f, lookHeight * 0.5f, 0.0f), body, dt);
    // Pressed close, the body's own figure would fill the view: it fades as the camera nears.
    const float near = glm::distance(at, head(*body));
    showBody(body, std::clamp(fadedBody + (1.0f - fadedBody) * (near - arm_.minLength) /
                                              std::max(0.01f, fadeBodyWithin - arm_.minLength),
                              fadedBody, 1.0f));
}

} // namespace engine
