// The follow camera. Sections: the orbit and the player's turns · placement and start framing ·
// turning to follow · room for the arm · the frame
#include "engine/motion/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/media/camera.h"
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

constexpr float kLookAbove = 6.0f; // degrees the view looks above the arm: the body stands low
constexpr float kSkyShare = 0.22f; // of a flat world's view, at most this is sky (a quarter, less a margin)
constexpr float kMaxTurnRate = 90.0f;   // degrees a second, its own turns to follow at most
constexpr float kMaxSwingRate = 120.0f; // degrees a second, a swing away from a wall at most
constexpr float kPlayersView = 1.0f;    // seconds after a turn by the player in which it swings for nothing
constexpr int kRemeasureEvery = 10;     // frames: the arm is cast again at least this often, for movers
} // namespace

// --- the orbit and the player's turns -------------------------------------------------------------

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

float FollowCamera::skyPitch() const {
    const float aspect = world().viewAspect();
    if (aspect != skyPitchAspect_) { // worked out again only when the view changes its shape
        const float half = glm::radians(shownFieldOfView(lensOf(object()), aspect)) * 0.5f;
        skyPitch_ = glm::degrees(std::atan((1.0f - 2.0f * kSkyShare) * std::tan(half))) + kLookAbove;
        skyPitchAspect_ = aspect;
    }
    return skyPitch_;
}

float FollowCamera::lowestPitch() const {
    return std::min(maxPitch, std::max(minPitch, skyPitch()));
}

void FollowCamera::turn(float yawDegrees, float pitchDegrees) {
    if (!std::isfinite(yawDegrees) || !std::isfinite(pitchDegrees)) return;
    yaw_ = std::fmod(yaw_ + yawDegrees, 360.0f);
    pitch_ = std::clamp(pitch_ + pitchDegrees, lowestPitch(), maxPitch);
    // The player chose this view: no turning away from it for a while.
    following_ = false;
    walkTime_ = 0.0f;
    swinging_ = false;
    sinceTurned_ = 0.0f;
    arm_.letGoOfProps();
}

void FollowCamera::drag(glm::vec2 fraction) {
    turn(fraction.x * dragDegrees, fraction.y * dragDegrees * 0.5f);
}

void FollowCamera::turnBy(float degrees) {
    yaw_ = std::fmod(yaw_ + degrees, 360.0f);
    eased_ += degrees;
}

Vec3 FollowCamera::head(const SceneObject& body) const {
    return body.position() + Vec3(0.0f, lookHeight, 0.0f);
}

Vec3 FollowCamera::back(float yaw, float pitch) const {
    const float y = glm::radians(yaw), p = glm::radians(pitch);
    return {-std::sin(y) * std::cos(p), std::sin(p), -std::cos(y) * std::cos(p)};
}

float FollowCamera::armLength() const {
    return glm::length(Vec3{distance, height - lookHeight, 0.0f});
}

// --- placement and start framing -------------------------------------------------------------------

void FollowCamera::onEnable() {
    placed_ = false;
}

void FollowCamera::onDisable() {
    arm_.clearFades();
}

// The camera looks along its arm, a little above the head, so that the body stands low on the
// screen with the way ahead above it; its heading is exactly the orbit's.
Quat FollowCamera::viewRotation(float yaw) const {
    return lookRotation(-back(yaw, pitch_ - kLookAbove));
}

void FollowCamera::place(const Vec3& at) {
    object().setPosition(at);
    if (yaw_ != placedYaw_ || pitch_ != placedPitch_) {
        placedRotation_ = viewRotation(yaw_);
        placedYaw_ = yaw_;
        placedPitch_ = pitch_;
    }
    object().setRotation(placedRotation_);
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
    pitch_ = std::clamp(glm::degrees(std::atan2(rise, std::max(0.1f, distance))), lowestPitch(), maxPitch);
    lastBodyPosition_ = body->position();
    lastFollowed_ = body;
    following_ = false;
    walkTime_ = 0.0f;
    eased_ = 0.0f;
    easeSign_ = 0.0f;
    swinging_ = false;
    arm_.minLength = nearest;
    arm_.letGoOfProps();
    Physics& physics = world().physics();
    yaw_ = clearHeading(*body, roomiestHeading(physics, *body, yaw_));
    measureRoom(physics, *body, true);
    place(arm_.snap(head(*body), back(), reach_));
    placed_ = true;
}

// A prop close in front of a new placement (a lamp post, a tree) would stand across the whole view,
// over the level's title: a turn of a few degrees puts it aside, so long as that clears it and
// costs no room. One that no such turn clears (it stands beside the body) stays faded until the
// body has walked away from it or the player turns the view.
float FollowCamera::clearHeading(const SceneObject& body, float yaw) {
    constexpr float kClear = 0.025f; // of the view, what props close in front may hide: a sliver at a side
    Physics& physics = world().physics();
    const Vec3 at = head(body);
    const Lens lens = lensOf(object());
    const float aspect = world().viewAspect(), wanted = armLength();
    const auto look = [&](float heading, float reach) {
        return arm_.propsInFront(world(), at + back(heading, pitch_) * reach, viewRotation(heading), lens,
                                 aspect, at, &body);
    };
    const float room = std::max(nearest, arm_.reach(physics, at, back(yaw, pitch_), wanted, &body));
    if (look(yaw, room) < kClear) return yaw;
    for (const float offset : {10.0f, -10.0f, 20.0f, -20.0f, 30.0f, -30.0f}) {
        const float heading = yaw + offset;
        const float reach = std::max(nearest, arm_.reach(physics, at, back(heading, pitch_), wanted, &body));
        if (reach >= room - 0.3f && look(heading, reach) < kClear) return heading;
    }
    look(yaw, room);
    arm_.holdPropsFaded();
    heldSince_ = body.position();
    return yaw;
}

// --- turning to follow -----------------------------------------------------------------------------

// Walking forward for a while (away from the camera, within 45 degrees), the view eases round to
// the body's heading; walking across or towards it, it does so sooner. Standing, or a turn by the
// player, starts the wait again.
void FollowCamera::easeBehind(const SceneObject& body, float dt) {
    Vec3 moved = body.position() - lastBodyPosition_;
    moved.y = 0.0f;
    const float speed = dt > 0.0f ? glm::length(moved) / dt : 0.0f;
    // Standing, or with the thumb moved to another way, the stick means the view as it is now: a
    // thumb that keeps its way keeps its course while the view turns, one that steers by what it
    // sees steers by the view it sees.
    if (walkerOf_.get() != &body) {
        walkerOf_ = const_cast<SceneObject*>(&body);
        walker_ = body.get<ThirdPersonController>();
    }
    const ThirdPersonController* walker = walker_.get();
    const Joystick* stick = walker ? walker->joystick.get() : nullptr;
    const glm::vec2 thumb = stick ? stick->value() : glm::vec2{0.0f};
    const bool thumbMoved =
        glm::length(thumb) < 0.2f || glm::length(heldThumb_) < 0.2f ||
        glm::dot(glm::normalize(thumb), glm::normalize(heldThumb_)) < std::cos(glm::radians(20.0f));
    if (speed < 0.1f || thumbMoved) {
        eased_ = 0.0f;
        easeSign_ = 0.0f;
        heldThumb_ = thumb;
    }
    if (speed <= 0.5f) {
        following_ = false;
        walkTime_ = 0.0f;
        return;
    }
    if (!following_) {
        const bool forward = std::abs(headingDelta(yaw_, headingOf(moved))) < 45.0f;
        if (forward != walkedForward_) walkTime_ = 0.0f;
        walkedForward_ = forward;
        walkTime_ += dt;
        following_ = walkTime_ >= (forward ? followDelay : turnDelay);
        if (!following_) return;
    }
    float d = headingDelta(yaw_, headingOf(body.forward()));
    // Walking straight back at the camera, keep going round the way it started.
    if (easeSign_ != 0.0f && std::abs(d) > 150.0f && (d > 0.0f) != (easeSign_ > 0.0f))
        d += easeSign_ * 360.0f;
    if (d != 0.0f) easeSign_ = d > 0.0f ? 1.0f : -1.0f;
    const float most = kMaxTurnRate * dt;
    turnBy(std::clamp(d * (1.0f - std::exp(-followRate * dt)), -most, most));
}

// --- room for the arm -------------------------------------------------------------------------------

float FollowCamera::roomiestHeading(Physics& physics, const SceneObject& body, float from) {
    const float wanted = armLength(), roomy = 0.85f * wanted;
    const Vec3 at = head(body);
    const float here = arm_.reach(physics, at, back(from, pitch_), wanted, &body);
    if (here >= roomy) return from;
    float best = from, bestReach = here + 0.5f; // not worth a swing for less
    for (const float offset : {20.0f, 40.0f, 60.0f, 90.0f, 120.0f, 150.0f})
        for (const float side : {1.0f, -1.0f}) {
            const float heading = from + side * offset;
            const float reach = arm_.reach(physics, at, back(heading, pitch_), wanted, &body);
            if (reach >= roomy) return heading;
            if (reach > bestReach) {
                best = heading;
                bestReach = reach;
            }
        }
    const float reach = arm_.reach(physics, at, back(from + 180.0f, pitch_), wanted, &body);
    return reach >= roomy || reach > bestReach ? from + 180.0f : best;
}

// Cast again only when the head or the orbit moved since the last cast (or now and then, for a door
// or a bus that moves by itself): standing still, the last reach holds.
void FollowCamera::measureRoom(Physics& physics, const SceneObject& body, bool now) {
    const Vec3 at = head(body);
    const bool still = glm::all(glm::lessThan(glm::abs(at - measuredHead_), Vec3(1e-4f))) &&
                       yaw_ == measuredYaw_ && pitch_ == measuredPitch_;
    if (!now && still && ++framesSinceMeasured_ < kRemeasureEvery) return;
    reach_ = arm_.reach(physics, at, back(), armLength(), &body);
    measuredHead_ = at;
    measuredYaw_ = yaw_;
    measuredPitch_ = pitch_;
    framesSinceMeasured_ = 0;
}

// Where the wall behind leaves the arm too little room, it swings round towards the way with room,
// rather than pressing in on the head or rising over it.
void FollowCamera::swingToRoom(Physics& physics, const SceneObject& body, float dt) {
    if (sinceTurned_ < kPlayersView) {
        swinging_ = false;
        return;
    }
    if (swinging_ && reach_ >= 0.85f * armLength()) swinging_ = false; // room enough already
    if (!swinging_ && reach_ < 0.6f * armLength() && framesToSwingSearch_-- <= 0) {
        framesToSwingSearch_ = 5; // a search casts a dozen times: not every frame of a long squeeze
        swingTo_ = roomiestHeading(physics, body, yaw_);
        swinging_ = std::abs(headingDelta(yaw_, swingTo_)) > 1.0f;
    }
    if (!swinging_) return;
    const float d = headingDelta(yaw_, swingTo_);
    const float most = kMaxSwingRate * dt;
    if (std::abs(d) <= std::min(0.5f, most)) {
        turnBy(d);
        swinging_ = false;
        return;
    }
    turnBy(std::clamp(d * (1.0f - std::exp(-3.0f * dt)), -most, most));
}

// --- the frame ---------------------------------------------------------------------------------------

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
    sinceTurned_ += dt;
    if (body != lastFollowed_.get()) { // a change of clothes: the new variant stands elsewhere
        lastFollowed_ = body;
        lastBodyPosition_ = body->position();
    }
    easeBehind(*body, dt);
    lastBodyPosition_ = body->position();
    pitch_ = std::max(pitch_, lowestPitch()); // the view may have been turned upright
    arm_.minLength = nearest;
    Physics& physics = world().physics();
    swingToRoom(physics, *body, dt);
    measureRoom(physics, *body, false);
    const Vec3 at = arm_.place(head(*body), back(), reach_, dt);
    place(at);
    if (arm_.holdsProps() && glm::distance(body->position(), heldSince_) > 2.0f) arm_.letGoOfProps();
    if (world().drawsFrames()) {
        const Lens lens = lensOf(object());
        const SpringArm::View view{object().rotation(), &lens, world().viewAspect()};
        arm_.fadeHiders(world(), at, body->position() + Vec3(0.0f, lookHeight * 0.5f, 0.0f), body, dt, &view);
    }
}

} // namespace engine
