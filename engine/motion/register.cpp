// Scene-file settings and operations of the motion packages.
#include "engine/input/joystick.h"
#include "engine/motion/camera_subject.h"
#include "engine/motion/character_controller.h"
#include "engine/motion/engine_sound.h"
#include "engine/motion/figure_framing.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/nav_agent.h"
#include "engine/motion/nav_obstacle.h"
#include "engine/motion/navigation.h"
#include "engine/motion/path_guide.h"
#include "engine/motion/vehicle.h"
#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"

namespace engine {

// Pairs text names with members of the motion components. Each `bind` passes its class's list to a
// Binder in one chain: `field` for plain members, `property` where a getter and setter stand
// between, `method` for operations. The function at the end enters the classes in the registry.
// The compiler does not compare these strings with the data that uses them, so a member can be
// renamed freely, but its string cannot.
void ThirdPersonController::bind(Binder<ThirdPersonController>& b) {
    using C = ThirdPersonController;
    // PathGuide reads this joystick too: a controller without one does not count as steering, and
    // the guide's trail stays hidden.
    b.field("joystick", &C::joystick)
        .field("camera", &C::camera)
        .field("walkSpeed", &C::walkSpeed)
        .field("deadZone", &C::deadZone)
        .field("speedCurve", &C::speedCurve)
        .field("turnSpeed", &C::turnSpeed)
        .field("radius", &C::radius)
        .field("height", &C::height)
        .field("speedParameter", &C::speedParameter);
}

void FollowCamera::bind(Binder<FollowCamera>& b) {
    using C = FollowCamera;
    // Goes through the accessors, so a target set by name takes the same route as one set in code,
    // through setTarget.
    b.property<Ref<SceneObject>>(
         "target", [](const C& c) { return Ref<SceneObject>(c.target()); },
         [](C& c, const Ref<SceneObject>& t) { c.setTarget(t.get()); })
        .field("distance", &C::distance)
        .field("height", &C::height)
        .field("lookHeight", &C::lookHeight)
        .field("nearest", &C::nearest)
        .field("dragDegrees", &C::dragDegrees)
        .field("minPitch", &C::minPitch)
        .field("maxPitch", &C::maxPitch)
        .field("followDelay", &C::followDelay)
        .field("turnDelay", &C::turnDelay)
        .field("followRate", &C::followRate)
        .field("lookToward", &C::lookToward);
}

void VehicleController::bind(Binder<VehicleController>& b) {
    using C = VehicleController;
    b.field("joystick", &C::joystick)
        .field("camera", &C::camera)
        .field("playerBody", &C::playerBody)
        .field("driver", &C::driver)
        .field("maxSpeed", &C::maxSpeed)
        .field("reverseSpeed", &C::reverseSpeed)
        .field("acceleration", &C::acceleration)
        .field("braking", &C::braking)
        .field("drag", &C::drag)
        .field("steerSpeed", &C::steerSpeed)
        .field("size", &C::size)
        .field("center", &C::center)
        .field("cameraDistance", &C::cameraDistance)
        .field("cameraHeight", &C::cameraHeight)
        .method("getIn", &C::getIn)
        .method("getOut", &C::getOut)
        .method("park", &C::park);
}

void NavAgent::bind(Binder<NavAgent>& b) {
    using C = NavAgent;
    // This `radius` is the agent's own. Navigation::peopleInTheWay widens its discs by the
    // agentRadius of the navigation settings, so a larger value here does not widen them.
    b.field("speed", &C::speed)
        .field("acceleration", &C::acceleration)
        .field("stoppingDistance", &C::stoppingDistance)
        .field("angularSpeed", &C::angularSpeed)
        .field("replanDistance", &C::replanDistance)
        .field("radius", &C::radius)
        .field("searchExtents", &C::searchExtents);
}

void CameraSubject::bind(Binder<CameraSubject>& b) {
    b.field("camera", &CameraSubject::camera);
}

void FigureFraming::bind(Binder<FigureFraming>& b) {
    b.field("designAspect", &FigureFraming::designAspect)
        .field("maxTurn", &FigureFraming::maxTurn)
        .field("reach", &FigureFraming::reach);
}

void EngineSound::bind(Binder<EngineSound>& b) {
    using C = EngineSound;
    b.field("vehicle", &C::vehicle)
        .field("idlePitch", &C::idlePitch)
        .field("topPitch", &C::topPitch)
        .field("idleVolume", &C::idleVolume)
        .field("topVolume", &C::topVolume);
}

void NavSurface::bind(Binder<NavSurface>& b) {
    b.field("center", &NavSurface::center).field("size", &NavSurface::size);
}

void PathGuide::bind(Binder<PathGuide>& b) {
    using C = PathGuide;
    // `follow` must name an object that carries a FollowCamera, or the guide finds no body and
    // drops its way. `spacing` must be above zero, since the flow is taken modulo it and the fade
    // divides by it. With spacing 0.9, startAhead 0.8 and a flow of 0.3, the third mark lies 0.8 +
    // 0.3 + 1.8 = 2.9 along the way. The number of marks is no setting: it is the number of the
    // guide's children.
    b.field("follow", &C::follow)
        .field("goal", &C::goal)
        .field("spacing", &C::spacing)
        .field("startAhead", &C::startAhead)
        .field("flowSpeed", &C::flowSpeed)
        .field("lift", &C::lift);
}

// A new component needs a line here as well as its `bind`, which does not enter the class in the
// registry by itself.
void registerMotionClasses(Registry& registry) {
    registry.add<ThirdPersonController>("ThirdPersonController");
    registry.add<FollowCamera>("FollowCamera");
    registry.add<VehicleController>("VehicleController");
    registry.add<NavAgent>("NavAgent");
    registry.add<NavSurface>("NavSurface");
    // Makes the type known by name only; a single obstacle joins the paths through
    // Navigation::addObstacle.
    registry.add<NavObstacle>("NavObstacle");
    registry.add<CameraSubject>("CameraSubject");
    registry.add<FigureFraming>("FigureFraming");
    registry.add<EngineSound>("EngineSound");
    registry.add<PathGuide>("PathGuide");
}

} // namespace engine
