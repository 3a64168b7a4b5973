#pragma once
// VehicleController: a car body with its own camera, driven by its joystick (y: accelerate forward,
// or brake and then reverse; x: steer). It drives only between getIn and getOut; it blocks on solid
// colliders (a box of `size` around `center`) and is a moving body for trigger contacts.
//
// The car stays upright on the ground. With no live stick (a panel over the play screen) it brakes
// to a stop. getIn shows the vehicle camera, hides the on-foot player body (`playerBody`, or, when
// unset, the first active object tagged "Player") and takes driving input; getOut undoes both,
// putting the player body beside the driver's door; park ends a drive where it is and puts the car
// back where the scene parked it (a level start). A camera object that is not below the car trails
// it from behind and above in late update, on a spring arm that keeps it in front of solids.
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/motion/spring_arm.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace engine {

template <class T> class Binder;
class Joystick;

class VehicleController : public Script, public MovingBody {
public:
    ~VehicleController() override;

    Ref<Joystick> joystick;
    Ref<SceneObject> camera;
    Ref<SceneObject> playerBody;
    // Shown at the wheel while driving, wearing the hidden body's model (its own Model, if any, takes
    // the body's file), and hidden again when the drive ends.
    Ref<SceneObject> driver;
    float maxSpeed = 14.0f;      // units per second forward
    float reverseSpeed = 5.0f;   // units per second backward
    float acceleration = 6.0f;   // units per second squared at full stick
    float braking = 14.0f;       // when the stick is against the motion
    float drag = 2.0f;           // slowing with no throttle
    float steerSpeed = 70.0f;    // degrees per second at full stick and full speed
    Vec3 size{2.0f, 1.5f, 4.2f}; // the blocking box, in the car's space
    Vec3 center{0.0f, 0.75f, 0.0f};
    float cameraDistance = 7.0f;
    float cameraHeight = 3.0f;   // with the distance, the camera's pitch at the start of a drive
    float minCameraPitch = 3.0f; // degrees below the horizon that a drag may turn it to
    float maxCameraPitch = 55.0f;

    void getIn();
    void getOut();
    // Ends a drive without bringing the body back (the caller places it) and puts the car at its
    // parking spot, its camera hidden.
    void park();
    bool driving() const { return driving_; }
    // Signed speed along the car's forward, units per second.
    float speed() const { return speed_; }
    // A drag over the view by fractions of its width and height (x right, y down) turns the trailing
    // camera round the car to look about, and up or down within its pitch limits; the heading swings
    // back behind the car a moment after the last drag, the pitch stays for the rest of the drive.
    void lookAbout(glm::vec2 fraction);
    // The stick value that drives the car towards a world point.
    glm::vec2 stickToward(const Vec3& worldPoint) const;

    void onCreate() override;
    void onUpdate() override;
    void onLateUpdate() override;

    static void bind(Binder<VehicleController>& b);

protected:
    void onAttach() override;

private:
    BodyShape shape() const;
    World* world_ = nullptr;
    void trailCamera(SceneObject& cam, bool cut);

    bool driving_ = false;
    float speed_ = 0.0f;
    float yaw_ = 0.0f;        // the heading, degrees about y
    float cameraYaw_ = 0.0f;  // the camera's heading, easing after the car's
    float lookOffset_ = 0.0f; // degrees the player turned the camera away from it
    float lookPitch_ = 12.0f; // degrees below the horizon
    double lastDrag_ = -1e9;  // game time of the last drag
    Vec3 parkedAt_{0.0f};     // where the scene parked it
    float parkedYaw_ = 0.0f;
    Ref<SceneObject> hidden_; // the player body that getIn hid
    SpringArm arm_;
};

} // namespace engine
