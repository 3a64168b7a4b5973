#pragma once
// FollowCamera: the third-person camera. It orbits the followed body's head at a heading and a pitch
// of its own, which only the player turns (drag, keys) - steering the body never turns it, so the
// stick stays relative to a steady view. After the body has walked forward for a while it eases
// behind it, slowly (without steering the body along). A spring arm keeps it in front of the solids
// between it and the head and fades those that still hide the body; where a wall close behind pulls
// the arm in, the camera rises to look down from nearer its distance, and it never comes nearer the
// head than the arm's least length; close to it, the body itself fades. It places itself behind the
// body, looking past it towards `lookToward`, whenever it or the body is shown or it is given a
// target (a level start, the end of a cut scene, getting out of the car). Works in late update
// (after everything has moved); with no target it stays where it is.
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

class FollowCamera : public Script {
public:
    float distance = 4.0f;      // the arm's length when nothing is in the way
    float height = 2.2f;        // above the target's origin at the arm's full length: sets the pitch
    float lookHeight = 1.6f;    // the point looked at (the head), above the target's origin
    float dragDegrees = 200.0f; // heading turned by a drag across the whole view's width
    float minPitch = 5.0f;      // degrees below the horizon
    float maxPitch = 65.0f;
    float followDelay = 1.5f;    // seconds of walking forward before the camera eases behind
    float followRate = 0.8f;     // how fast it then eases (per second)
    float fadeBodyWithin = 2.2f; // the body starts to fade when the camera is nearer its head than this
    float fadedBody = 0.35f;     // and is this faded at the arm's least length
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
    // The heading the stick is relative to: the view's, less what it eased round by itself during
    // the current walk, so that the ease never steers the body (the two would chase each other).
    float steeringHeading() const { return yaw_ - eased_; }
    float pitch() const { return pitch_; }
    // Puts the camera behind the body, looking past it towards `lookToward`, at once.
    void snap();

    void onEnable() override;
    void onDisable() override;
    void onLateUpdate() override;

    static void bind(Binder<FollowCamera>& b);

private:
    Vec3 head(const SceneObject& body) const;
    // Unit, from the head towards the camera, at the orbit's pitch raised by `lift` degrees.
    Vec3 back(float lift = 0.0f) const;
    // How much to raise the camera: in a tight spot, where a wall behind pulls the arm in, a higher
    // camera looks down from nearer the wanted distance instead of sitting on the body's back.
    // `low` is the arm's reach at the orbit's own pitch.
    float wantedLift(Physics& physics, const SceneObject& body, float low);
    void easeBehind(const SceneObject& body, float dt);
    void place(const Vec3& at);
    float armLength() const;
    // Fades `body` (and what it carries) to `fade`, restoring the one faded before.
    void showBody(SceneObject* body, float fade = 1.0f);
    static constexpr float kPressedPitch = 40.0f;  // its pitch against a wall that leaves no room
    static constexpr float kSqueezedPitch = 45.0f; // the steepest a squeeze raises it: the way ahead
                                                   // stays in view, not only the top of the head

    Ref<SceneObject> target_;
    Ref<SceneObject> lastFollowed_;
    float yaw_ = 0.0f;
    float pitch_ = 20.0f;
    bool placed_ = false; // false: the next late update snaps
    Vec3 lastBodyPosition_{0.0f};
    float forwardTime_ = 0.0f;
    float eased_ = 0.0f;     // degrees the view eased round by itself since the body last stood still
    float lift_ = 0.0f;      // degrees the camera is raised above the orbit's pitch just now
    Ref<SceneObject> faded_; // the body, while faded
    SpringArm arm_;
};

} // namespace engine
