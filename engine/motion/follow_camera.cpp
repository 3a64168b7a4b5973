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
constexpr float kRoomy = 0.85f;         // of the arm's length: room enough
constexpr float kCramped = 0.6f;        // of it: too little, worth a swing
constexpr float kRiseStep = 10.0f;      // degrees between the heights a rise tries
constexpr float kMaxRiseRate = 90.0f;   // degrees a second, a rise over a wall at most
constexpr float kMaxLowerRate = 45.0f;  // and lowering again
constexpr float kLookAhead = 0.5f;      // seconds: the room where the head will be is looked at too
constexpr float kFadeWithin = 1.6f;     // metres from the head: nearer, the body fades a little
constexpr float kCloseFade = 0.6f;      // the body's fade with the camera at `nearest`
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
    if (SceneObject* was = fadedBody_.get()) setFadeBelow(*was, 1.0f);
    fadedBody_ = nullptr;
}

// The camera looks along its arm, a little above the head, so that the body stands low on the
// screen with the way ahead above it; its heading is exactly the orbit's.
Quat FollowCamera::viewRotation(float yaw) const {
    return lookRotation(-back(yaw, shownPitch() - kLookAbove));
}

void FollowCamera::place(const Vec3& at) {
    object().setPosition(at);
    if (yaw_ != placedYaw_ || shownPitch() != placedPitch_) {
        placedRotation_ = viewRotation(yaw_);
        placedYaw_ = yaw_;
        placedPitch_ = shownPitch();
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
    riseTo_ = 0.0f;
    if (findRise(physics, *body, head(*body), yaw_) < 0.0f)
        yaw_ = roomiestHeading(physics, *body, yaw_, std::max(pitch_, lowestPitch()));
    riseTo_ = std::max(0.0f, findRise(physics, *body, head(*body), yaw_)); // at the heading it turned to
    rise_ = riseTo_;
    velocity_ = Vec3(0.0f);
    frame_ = 0;
    crampedAhead_ = false;
    yaw_ = clearHeading(*body, yaw_);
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
    const float pitch = shownPitch();
    const auto look = [&](float heading, float reach) {
        return arm_.propsInFront(world(), at + back(heading, pitch) * reach, viewRotation(heading), lens,
                                 aspect, at, &body);
    };
    const float room = std::max(nearest, arm_.reach(physics, at, back(yaw, pitch), wanted, &body));
    if (look(yaw, room) < kClear) return yaw;
    for (const float offset : {10.0f, -10.0f, 20.0f, -20.0f, 30.0f, -30.0f}) {
        const float heading = yaw + offset;
        const float reach = std::max(nearest, arm_.reach(physics, at, back(heading, pitch), wanted, &body));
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

float FollowCamera::roomiestHeading(Physics& physics, const SceneObject& body, float from, float pitch) {
    const float wanted = armLength(), roomy = kRoomy * wanted;
    const Vec3 at = head(body);
    const float here = arm_.reach(physics, at, back(from, pitch), wanted, &body);
    if (here >= roomy) return from;
    float best = from, bestReach = here + 0.5f; // not worth a swing for less
    for (const float offset : {20.0f, 40.0f, 60.0f, 90.0f, 120.0f, 150.0f})
        for (const float side : {1.0f, -1.0f}) {
            const float heading = from + side * offset;
            const float reach = arm_.reach(physics, at, back(heading, pitch), wanted, &body);
            if (reach >= roomy) return heading;
            if (reach > bestReach) {
                best = heading;
                bestReach = reach;
            }
        }
    const float reach = arm_.reach(physics, at, back(from + 180.0f, pitch), wanted, &body);
    return reach >= roomy || reach > bestReach ? from + 180.0f : best;
}

bool FollowCamera::roomAt(Physics& physics, const SceneObject& body, const Vec3& at, float yaw, float pitch,
                          float share) {
    const Vec3 direction = back(yaw, pitch);
    const float wanted = armLength(), reach = arm_.reach(physics, at, direction, wanted, &body);
    if (reach < share * wanted) return false;
    // Looking down over a wall, the wall must not stand between the camera and the body's middle.
    const Vec3 middle = at - Vec3(0.0f, lookHeight * 0.5f, 0.0f);
    return !physics.cast(at + direction * reach, middle, 0.0f, &body).collider;
}

// The heights tried are the player's pitch and steps above it. The search starts at the height risen
// to, where the room usually still is: from there down while the next lower one has room, else up
// until one has. Lowering asks for clearly more room than rising did, so that a body walking along
// the edge of room enough does not set the arm bobbing.
float FollowCamera::findRise(Physics& physics, const SceneObject& body, const Vec3& at, float yaw) {
    const float from = std::max(pitch_, lowestPitch()), top = std::max(from, mostRise);
    const int steps = static_cast<int>(std::ceil((top - from) / kRiseStep - 1e-3f));
    const auto height = [&](int k) { return std::min(top, from + static_cast<float>(k) * kRiseStep); };
    const auto rise = [&](int k) { return k == 0 ? 0.0f : height(k); };
    const int risen = riseTo_ > from
                          ? std::clamp(static_cast<int>(std::lround((riseTo_ - from) / kRiseStep)), 0, steps)
                          : 0;
    if (roomAt(physics, body, at, yaw, height(risen), kRoomy)) {
        int k = risen;
        while (k > 0 && roomAt(physics, body, at, yaw, height(k - 1), 0.95f)) --k;
        return rise(k);
    }
    for (int k = risen + 1; k <= steps; ++k)
        if (roomAt(physics, body, at, yaw, height(k), kRoomy)) return rise(k);
    // Backed against a wall too tall to look over at that height: from nearly overhead, with some
    // room, the body stays small and the floor round it in view.
    for (const float pitch : {top + 5.0f, top + 10.0f})
        if (pitch < 89.0f && roomAt(physics, body, at, yaw, pitch, kCramped)) return pitch;
    return -1.0f;
}

void FollowCamera::easeRise(float dt) {
    if (rise_ == riseTo_) return;
    // From the pitch shown, not from below it: a rise starts at once, a lowering ends at the player's.
    const float from = std::max(rise_, pitch_);
    const float to = riseTo_ > 0.0f ? riseTo_ : pitch_;
    const float most = (to > from ? kMaxRiseRate : kMaxLowerRate) * dt;
    const float step = std::clamp((to - from) * (1.0f - std::exp(-4.0f * dt)), -most, most);
    rise_ = std::abs(to - from) <= 0.1f ? riseTo_ : from + step;
    if (riseTo_ == 0.0f && rise_ <= pitch_) rise_ = 0.0f;
}

// Cast again only when the head or the orbit moved since the last cast (or now and then, for a door
// or a bus that moves by itself): standing still, the last reach holds.
void FollowCamera::measureRoom(Physics& physics, const SceneObject& body, bool now) {
    const Vec3 at = head(body);
    const bool still = glm::all(glm::lessThan(glm::abs(at - measuredHead_), Vec3(1e-4f))) &&
                       yaw_ == measuredYaw_ && shownPitch() == measuredPitch_;
    if (!now && still && ++framesSinceMeasured_ < kRemeasureEvery) return;
    reach_ = arm_.reach(physics, at, back(), armLength(), &body);
    measuredHead_ = at;
    measuredYaw_ = yaw_;
    measuredPitch_ = shownPitch();
    framesSinceMeasured_ = 0;
}

// Where the wall behind leaves the arm too little room it rises over the wall, keeping the heading:
// up while the arm (as measured each frame) or the arm where the head will be shortly is short, and
// back down a step at a time once the step below has clearly more room and sees the body. Where no
// height has room (a wall too near and too tall) it swings round towards the way with room. Where
// the head will be short of room and trailing the walk would not be (walking through a door), it
// swings early to trail the walk, the way the body came through the door. For a while after the player turned
// the view it does not swing. Each frame casts at most once more than the arm's own cast, so that no
// frame of a squeeze costs much more than another.
void FollowCamera::makeRoom(Physics& physics, const SceneObject& body, float dt) {
    const float wanted = armLength(), roomy = kRoomy * wanted;
    const float from = std::max(pitch_, lowestPitch()), top = std::max(from, mostRise);
    const float shown = shownPitch();
    const bool cramped = reach_ < roomy;
    const bool mayTurn = !swinging_ && sinceTurned_ >= kPlayersView;
    const auto riseTo = [&](float pitch) { riseTo_ = pitch > from + 0.01f ? pitch : 0.0f; };
    if (swinging_ && !cramped && !swingForDoor_) swinging_ = false; // room enough already
    frame_ = (frame_ + 1) % 10;
    const Vec3 now = head(body);
    const bool moving = glm::dot(velocity_, velocity_) > 0.01f;
    if (frame_ % 5 == 0) { // where the head will be
        const Vec3 ahead = now + velocity_ * kLookAhead;
        crampedAhead_ = moving && arm_.reach(physics, ahead, back(), wanted, &body) < roomy;
        if (crampedAhead_ && !cramped && mayTurn) {
            const float walk = headingOf(velocity_);
            if (std::abs(headingDelta(yaw_, walk)) > 5.0f &&
                arm_.reach(physics, ahead, back(walk, shown), wanted, &body) >= roomy) {
                swingTo_ = walk;
                swinging_ = swingForDoor_ = true;
            }
        }
    } else if (frame_ == 2 && riseTo_ > 0.0f && !cramped && !crampedAhead_) { // a step down?
        const float lower = std::max(from, std::min(shown, riseTo_) - kRiseStep);
        if (roomAt(physics, body, now, yaw_, lower, 0.95f)) riseTo(lower);
    } else if (frame_ == 7 && cramped && shown >= top - 0.5f && reach_ < kCramped * wanted && mayTurn) {
        riseTo_ = 0.0f; // no height has room here: round to where there is
        swingTo_ = roomiestHeading(physics, body, yaw_, from);
        swinging_ = std::abs(headingDelta(yaw_, swingTo_)) > 1.0f;
    }
    swingForDoor_ = swingForDoor_ && swinging_;
    if (cramped || crampedAhead_) {
        // Up a step beyond what it shows, again each frame while short; against a wall too tall to
        // look over, on to nearly overhead, where the body stays small with the floor round it.
        const float most = reach_ < kCramped * wanted && shown >= top - 0.5f ? top + 10.0f : top;
        if (!swingForDoor_) riseTo(std::min(most, std::max(riseTo_, shown + 2.0f * kRiseStep)));
    } else if (riseTo_ > shown + 0.01f) {
        riseTo(shown); // room enough: stay at this height
    }
    if (sinceTurned_ < kPlayersView) swinging_ = false;
    easeRise(dt);
    if (!swinging_) return;
    const float d = headingDelta(yaw_, swingTo_);
    const float most = kMaxSwingRate * dt;
    if (std::abs(d) <= std::min(0.5f, most)) {
        turnBy(d);
        swinging_ = false;
        return;
    }
    turnBy(std::clamp(d * (1.0f - std::exp((swingForDoor_ ? -6.0f : -3.0f) * dt)), -most, most));
}

// Turned or walked so that even `nearest` would put the camera in a wall: rather than stand in it,
// or press on the head, the arm goes up at once, to the least height with room enough, else the
// least at which the body need not fade, else the least that takes it out of the wall (the eased
// rise goes on from there).
void FollowCamera::climbOutOfWall(Physics& physics, const SceneObject& body) {
    const Vec3 at = head(body);
    const float wanted = armLength();
    float out = 0.0f, unfaded = 0.0f, roomy = 0.0f;
    for (float pitch = shownPitch() + 5.0f; pitch < 89.0f && roomy == 0.0f; pitch += 5.0f) {
        const float reach = arm_.reach(physics, at, back(yaw_, pitch), wanted, &body);
        if (reach >= nearest && out == 0.0f) out = pitch;
        if (reach >= kFadeWithin && unfaded == 0.0f) unfaded = pitch;
        if (reach >= kRoomy * wanted) roomy = pitch;
    }
    out = roomy > 0.0f ? roomy : unfaded > 0.0f ? unfaded : out;
    if (out == 0.0f) return;
    rise_ = out;
    riseTo_ = std::max(riseTo_, out);
    measureRoom(physics, body, true);
}

void FollowCamera::fadeBodyUp(SceneObject& body) {
    const float t = std::clamp((arm_.length() - nearest) / (kFadeWithin - nearest), 0.0f, 1.0f);
    const float fade = kCloseFade + (1.0f - kCloseFade) * t;
    if (fadedBody_.get() != &body) {
        if (SceneObject* was = fadedBody_.get()) setFadeBelow(*was, 1.0f);
        fadedBody_ = &body;
    }
    if (body.fade() != fade) setFadeBelow(body, fade);
}

// --- the frame ---------------------------------------------------------------------------------------

void FollowCamera::onLateUpdate() {
    SceneObject* body = followed();
    if (!body) return;
    // A hidden body (in the car, in a cut scene) is not followed; shown again, it is placed anew.
    // What it faded is shown again: the car it walked up behind is the one then driven.
    if (!body->activeInHierarchy()) {
        placed_ = false;
        arm_.clearFades();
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
    velocity_ = dt > 0.0f ? (body->position() - lastBodyPosition_) / dt : Vec3(0.0f);
    lastBodyPosition_ = body->position();
    pitch_ = std::max(pitch_, lowestPitch()); // the view may have been turned upright
    arm_.minLength = nearest;
    Physics& physics = world().physics();
    makeRoom(physics, *body, dt);
    measureRoom(physics, *body, false);
    if (reach_ < nearest) climbOutOfWall(physics, *body);
    const Vec3 at = arm_.place(head(*body), back(), reach_, dt);
    place(at);
    if (arm_.holdsProps() && glm::distance(body->position(), heldSince_) > 2.0f) arm_.letGoOfProps();
    if (world().drawsFrames()) {
        const Lens lens = lensOf(object());
        const SpringArm::View view{object().rotation(), &lens, world().viewAspect()};
        arm_.fadeHiders(world(), at, body->position() + Vec3(0.0f, lookHeight * 0.5f, 0.0f), body, dt, &view);
        fadeBodyUp(*body);
    }
}

} // namespace engine
