#pragma once
// ThirdPersonController: walks the player body over the ground from a joystick, relative to the
// view's heading; it speeds up and slows down briefly, turns the body smoothly towards where it
// walks, blocks on solid colliders (sliding along walls) and feeds its animator the speed.
// The height of the body never changes. It is a moving body: the colliders on its object and below
// raise trigger contacts (it has no collider of its own: give the body one, a CapsuleCollider say).
//
// The input step runs every frame the controller takes part in while the time scale is above 0;
// a joystick that is unset or not live reads as zero input. `afterInput` runs right after each
// input step (the place for a game's own per-frame animator feed). Tests and the headless runner
// drive it through its joystick's `set`.
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace engine {

template <class T> class Binder;
class Animator;
class FollowCamera;
class Joystick;

class ThirdPersonController : public Script, public MovingBody {
public:
    ~ThirdPersonController() override;

    Ref<Joystick> joystick;     // the touch panel's stick: x right, y forward
    Ref<SceneObject> camera;    // input is relative to this view (its heading); world axes when unset
    float walkSpeed = 2.5f;     // units per second at full stick
    float deadZone = 0.12f;     // a stick pushed less than this far does not walk
    float speedCurve = 1.6f;    // past the dead zone the speed grows as the push to this power, so
                                // that a light push steps in and a full one runs
    float turnSpeed = 540.0f;   // degrees per second at most
    float acceleration = 16.0f; // units per second squared, speeding up
    float deceleration = 24.0f; // slowing down (the stick let go or turned away)
    float radius = 0.3f;        // the blocking capsule, standing on the object's origin
    float height = 1.8f;
    std::string speedParameter = "Speed"; // the animator float that gets the walking speed (units/s)

    std::function<void(ThirdPersonController&)> afterInput;

    // The animator on its object, or the first one below it (depth first); none when there is none.
    Animator* animator() const;
    // The world direction (on the ground, length up to 1) a stick value walks the body.
    Vec3 moveDirection(glm::vec2 stick) const;
    // The share of the walking speed that a push of `amount` (0..1) asks for: none inside the dead
    // zone, then rising along the curve to all of it at a full push.
    float speedShare(float amount) const;
    // The stick value that walks the body straight towards a world point (zero when it is there).
    glm::vec2 stickToward(const Vec3& worldPoint) const;
    // The ground speed of the last input step, units per second.
    float speed() const { return speed_; }

    void onUpdate() override;
    void onDisable() override { velocity_ = Vec3{0.0f}; }

    static void bind(Binder<ThirdPersonController>& b);

protected:
    void onAttach() override;

private:
    BodyShape shape() const;
    World* world_ = nullptr;
    float speed_ = 0.0f;
    Vec3 velocity_{0.0f}; // on the ground
    mutable Ref<Animator> animator_;
    mutable Ref<const FollowCamera> follow_; // the view's orbit, looked up again only when the view changes
};

} // namespace engine
