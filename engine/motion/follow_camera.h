#pragma once
// FollowCamera: the third-person camera. It orbits the followed body's head at a heading and a pitch
// of its own, which the player turns (drag, keys); steering the body never turns it, so the stick
// stays relative to a steady view. It turns to follow by itself: behind the body after it has walked
// forward for a while, round towards the way it walks after a shorter while walking across or
// towards the view. Where a wall behind leaves the arm too little room (a small room, the body
// backed against a wall) the arm first rises, looking down over the wall at the body from the same
// heading, and lowers again to the player's pitch once there is room; where no height has room it
// swings to the way with the most room, nearest the current one. It never stands in a solid: the arm
// is pulled in before it, at most to `nearest` from the head, and the body fades a little when the
// camera is that close. On a tall view it looks down far enough that at most a quarter of the view
// is sky.
// It places itself behind the body, looking past it towards `lookToward`, whenever it or the body is
// shown or it is given a target (a level start, the end of a cut scene, getting out of the car); that
// placement turns a little aside from props close in front of it (a lamp post across the view), or,
// where no small turn clears them, keeps them faded until the body walks on.
// Works in late update (after everything has moved); with no target it stays where it is. Where it
// stands depends only on the world, never on whether frames are drawn; fading what hides the body is
// done only in drawn frames.
#include <algorithm>

#include <glm/vec2.hpp>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/motion/spring_arm.h"

namespace engine {
class Physics;
}

namespace engine {

template <class T> class Binder;
class ThirdPersonController;

class FollowCamera : public Script {
public:
    float distance = 4.0f;      // the arm's length when nothing is in the way
    float height = 2.2f;        // above the target's origin at the arm's full length: sets the pitch
    float lookHeight = 1.6f;    // the point looked at (the head), above the target's origin
    float nearest = 0.8f;       // never nearer the head than this: a little more than the head's size
    float dragDegrees = 200.0f; // heading turned by a drag across the whole view's width
    float minPitch = 5.0f;      // degrees below the horizon
    float maxPitch = 65.0f;
    float mostRise = 75.0f;      // degrees below the horizon the arm rises to at most, over a wall behind
    float followDelay = 1.5f;    // seconds of walking forward before the camera eases behind
    float turnDelay = 1.0f;      // seconds of walking across or towards the view before it turns to follow
    float followRate = 0.8f;     // how fast it then eases (per second)
    Ref<SceneObject> lookToward; // where a placement looks past the body (the task trigger)

    void setTarget(SceneObject* target);
    SceneObject* target() const { return target_.get(); }
    // What the camera trails: the target, or, while the target is hidden, the first shown sibling that
    // walks (an outfit variant shown in its place by a change of clothes).
    SceneObject* followed() const;
    // Turns the view by degrees: heading to the right, pitch down.
    void turn(float yawDegrees, float pitchDegrees);
    // A drag over the view by fractions of its width and height (x right, y down).
    void drag(glm::vec2 fraction);
    // The view's heading (degrees about y, 0 along +z) and pitch (degrees below the horizon).
    float heading() const { return yaw_; }
    // The heading the stick is relative to: the view's, less what it turned by itself while the
    // thumb held its way, so that its own turns never steer the body (the two would chase each
    // other); a thumb moved to another way, or a stop, means the view as it is.
    float steeringHeading() const { return yaw_ - eased_; }
    float pitch() const { return pitch_; }
    // The pitch it looks at: the player's, or higher while the arm rises over a wall behind.
    float shownPitch() const { return std::max(pitch_, rise_); }
    // Puts the camera behind the body, looking past it towards `lookToward`, at once.
    void snap();

    void onEnable() override;
    void onDisable() override;
    void onLateUpdate() override;

    static void bind(Binder<FollowCamera>& b);

private:
    Vec3 head(const SceneObject& body) const;
    // Unit, from the head towards the camera, at `yaw` and `pitch` degrees (at the orbit's own).
    Vec3 back(float yaw, float pitch) const;
    Vec3 back() const { return back(yaw_, shownPitch()); }
    float armLength() const;
    // The least pitch at which a view of the world's shape shows at most a quarter sky, and the
    // least the orbit takes.
    float skyPitch() const;
    float lowestPitch() const;
    Quat viewRotation(float yaw) const;
    void place(const Vec3& at);
    // Of the headings near `yaw`, the nearest whose view is not crossed by props close in front;
    // `yaw` itself, holding those props faded, when none near it is.
    float clearHeading(const SceneObject& body, float yaw);
    // Turns round to follow the way the body walks, once it has walked so for a while.
    void easeBehind(const SceneObject& body, float dt);
    void turnBy(float degrees); // a turn of its own: the stick keeps its meaning meanwhile
    // The heading nearest `from` with room for the arm at `pitch`, else the one with clearly the most
    // room; `from` itself when it has room or no other has clearly more.
    float roomiestHeading(Physics& physics, const SceneObject& body, float from, float pitch);
    // Whether the arm from a head at `at`, at `yaw` and `pitch`, reaches `share` of its length and the
    // body's middle is in sight from its end.
    bool roomAt(Physics& physics, const SceneObject& body, const Vec3& at, float yaw, float pitch,
                float share);
    // The least pitch from the player's up to mostRise (or a little over, with less room) with room
    // at `yaw` for a head at `at`: 0 when the player's own has room, -1 when none has.
    float findRise(Physics& physics, const SceneObject& body, const Vec3& at, float yaw);
    void easeRise(float dt);
    // The arm's reach at the orbit now, into reach_.
    void measureRoom(Physics& physics, const SceneObject& body, bool now);
    void makeRoom(Physics& physics, const SceneObject& body, float dt);
    void climbOutOfWall(Physics& physics, const SceneObject& body);
    // Fades the body a little while the camera is close to its head (drawn frames only).
    void fadeBodyUp(SceneObject& body);

    Ref<SceneObject> target_;
    Ref<SceneObject> lastFollowed_;
    Ref<SceneObject> walkerOf_; // the body whose controller walker_ is
    Ref<ThirdPersonController> walker_;
    float yaw_ = 0.0f;
    float pitch_ = 20.0f;
    bool placed_ = false; // false: the next late update snaps
    Vec3 lastBodyPosition_{0.0f};
    Vec3 velocity_{0.0f};   // the body's, over the last frame
    float walkTime_ = 0.0f; // seconds of walking the same kind of way (forward, or else)
    bool walkedForward_ = false;
    bool following_ = false;    // the wait is over: it turns to follow while the walk goes on
    float easeSign_ = 0.0f;     // the way round a turn to follow goes, kept for a walk straight back
    float eased_ = 0.0f;        // degrees the view turned by itself since the stick last took its meaning
    glm::vec2 heldThumb_{0.0f}; // the stick then
    float sinceTurned_ = 1e9f;  // seconds since the player last turned the view
    // The last cast of the arm, and the head and orbit it was cast for.
    float reach_ = 0.0f;
    Vec3 measuredHead_{1e9f};
    float measuredYaw_ = 0.0f, measuredPitch_ = 0.0f;
    int framesSinceMeasured_ = 0;
    bool swinging_ = false;
    float swingTo_ = 0.0f;       // the heading with room, while swinging
    bool swingForDoor_ = false;  // the swing trails the walk through a door ahead
    int frame_ = 0;              // counts to 10: which of the occasional casts this frame makes
    bool crampedAhead_ = false;  // the arm where the head will be shortly, as last cast
    float rise_ = 0.0f;          // the least pitch shown while the arm rises over a wall; 0 for none
    float riseTo_ = 0.0f;        // what rise_ eases to
    Ref<SceneObject> fadedBody_; // the body fadeBodyUp last faded
    Vec3 heldSince_{0.0f};       // where the body stood when props in front were held faded
    mutable float skyPitch_ = 0.0f, skyPitchAspect_ = 0.0f; // for the view's shape last asked for
    Quat placedRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    float placedYaw_ = 1e9f, placedPitch_ = 1e9f; // what placedRotation_ was made for
    SpringArm arm_;
};

} // namespace engine
