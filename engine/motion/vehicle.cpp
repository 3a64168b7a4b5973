// The vehicle: getting in and out, parking, driving input, blocked movement, its trailing camera.
#include "engine/motion/vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/media/model_component.h"

namespace engine {

VehicleController::~VehicleController() {
    // Uses the world pointer kept by onAttach; if the controller was never attached it is null,
    // and withdraw then does nothing.
    withdraw(*this, world_);
}

void VehicleController::onAttach() {
    world_ = &world();
    announce(*this);
}

namespace {
// Depth first, parents before children. An inactive object ends the search of its whole branch, so
// a tagged child below it is not found.
SceneObject* firstActiveTagged(const SceneObject& o, std::string_view tag) {
    if (!o.activeInHierarchy()) return nullptr;
    if (o.compareTag(tag)) return const_cast<SceneObject*>(&o);
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (SceneObject* f = firstActiveTagged(o.child(i), tag)) return f;
    return nullptr;
}

SceneObject* findPlayer(World& w) {
    // The current scene is searched before the persistent one, so its player wins when both hold
    // one.
    for (Scene* scene : {w.currentScene(), &w.persistentScene()}) {
        if (!scene) continue;
        for (std::size_t i = 0; i < scene->rootCount(); ++i)
            if (SceneObject* f = firstActiveTagged(scene->root(i), "Player")) return f;
    }
    return nullptr;
}

bool isBelow(const SceneObject& o, const SceneObject& above) {
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        if (p == &above) return true;
    return false;
}

// Degrees about y: 0 along +z, 90 along +x. onUpdate turns the heading back into a direction with
// the matching sin and cos.
float headingOf(const Vec3& v) {
    return glm::degrees(std::atan2(v.x, v.z));
}

// The signed short way round, within -180 to 180: from 350 to 10 the raw -340 becomes 20.
float headingDelta(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}
} // namespace

void VehicleController::onCreate() {
    const SceneObject& car = object();
    parkedAt_ = car.position();
    parkedYaw_ = headingOf(car.forward());
    yaw_ = parkedYaw_;
    cameraYaw_ = yaw_;
}

void VehicleController::park() {
    driving_ = false;
    if (driver) driver->setActive(false);
    speed_ = 0.0f;
    // Forgets the body without showing it again, so a later getOut has nothing to bring back.
    hidden_ = nullptr;
    if (camera) camera->setActive(false);
    arm_.clearFades();
    SceneObject& car = object();
    yaw_ = parkedYaw_;
    car.setPosition(parkedAt_);
    car.setRotation(fromEulerDegrees(Vec3{0.0f, yaw_, 0.0f}));
}

void VehicleController::getIn() {
    if (camera) camera->setActive(true);
    SceneObject* body = playerBody ? playerBody.get() : findPlayer(world());
    // A playerBody that is the car itself is skipped, as hiding it would deactivate the car.
    if (body && body != &object()) {
        body->setActive(false);
        hidden_ = body;
    }
    if (SceneObject* seat = driver.get()) {
        const Model* worn = body ? body->get<Model>() : nullptr;
        if (Model* look = seat->get<Model>(); look && worn && worn->asset) {
            look->file = worn->file;
            look->asset = worn->asset;
        }
        seat->setActive(true);
    }
    driving_ = true;
    speed_ = 0.0f;
    // Read afresh from the car, since onUpdate sets the rotation from yaw_ alone and a stale value
    // would make the car jump round on the first move.
    yaw_ = headingOf(object().forward());
    if (camera && !isBelow(*camera, object())) trailCamera(*camera, true);
}

void VehicleController::getOut() {
    // Does nothing after park or an earlier getOut, so the body is not moved twice.
    if (!driving_) return;
    driving_ = false;
    if (driver) driver->setActive(false);
    speed_ = 0.0f;
    if (camera) camera->setActive(false);
    arm_.clearFades();
    if (SceneObject* body = hidden_.get()) {
        const SceneObject& car = object();
        // To the car's left, half its width plus 0.6 from its centre: 1.6 units with the default
        // size.
        body->setPosition(car.position() - car.right() * (std::abs(size.x) * 0.5f + 0.6f));
        body->setActive(true);
    }
    hidden_ = nullptr;
}

BodyShape VehicleController::shape() const {
    BodyShape s;
    s.kind = BodyShape::Kind::Box;
    s.size = size;
    s.center = center;
    return s;
}

glm::vec2 VehicleController::stickToward(const Vec3& worldPoint) const {
    const SceneObject& car = object();
    Vec3 to = worldPoint - car.position();
    to.y = 0.0f;
    const float length = glm::length(to);
    // Practically at the point: a centred stick, and no division by a length near zero.
    if (length < 1e-4f) return glm::vec2{0.0f};
    to /= length;
    Vec3 forward = car.forward();
    forward.y = 0.0f;
    forward = glm::length(forward) > 1e-6f ? glm::normalize(forward) : Vec3{0, 0, 1};
    const Vec3 right{forward.z, 0.0f, -forward.x};
    const float ahead = glm::dot(to, forward);
    const float side = glm::dot(to, right);
    // Steer towards the point; ease off the throttle while it lies well to the side.
    const float steer = std::clamp(side * 2.0f, -1.0f, 1.0f);
    // At least 0.3 even with the point behind, as the car needs some speed to turn. A point 30
    // degrees to the right gives full steer and about 0.87 throttle.
    const float throttle = ahead > 0.0f ? std::max(0.3f, ahead) : 0.3f;
    return {steer, throttle};
}

void VehicleController::onUpdate() {
    World& w = world();
    if (!driving_ || w.timeScale() <= 0.0f) return;
    const float dt = w.deltaTime();
    const bool live = joystick && joystick->live();
    const glm::vec2 stick = live ? joystick->value() : glm::vec2{0.0f};
    // Throttle: with the motion it speeds up, against it it brakes (and then reverses). With the
    // stick taken away it brakes to a stop.
    if (!live) {
        const float slow = braking * dt;
        // Stops at exactly zero once a step would carry the speed past it; otherwise the car would
        // jitter between forward and reverse.
        speed_ = std::abs(speed_) <= slow ? 0.0f : speed_ - std::copysign(slow, speed_);
    } else if (std::abs(stick.y) > 1e-4f) {
        // At a standstill the product is zero, so pulling away in either direction uses
        // acceleration, not braking.
        const bool against = speed_ * stick.y < 0.0f;
        speed_ += stick.y * (against ? braking : acceleration) * dt;
    } else {
        const float slow = drag * dt;
        speed_ = std::abs(speed_) <= slow ? 0.0f : speed_ - std::copysign(slow, speed_);
    }
    speed_ = std::clamp(speed_, -reverseSpeed, maxSpeed);
    SceneObject& car = object();
    // A standing car neither turns nor moves. Turning reaches its full rate at half of maxSpeed:
    // 3.5 of 14 gives half the rate, 7 or more all of it.
    if (std::abs(speed_) > 1e-4f) {
        // Steering turns the car in proportion to its speed, the other way round when reversing.
        // The car stays upright: only its heading turns.
        const float turn = stick.x * steerSpeed * dt * std::clamp(speed_ / maxSpeed * 2.0f, -1.0f, 1.0f);
        yaw_ = std::fmod(yaw_ + turn, 360.0f);
        car.setRotation(fromEulerDegrees(Vec3{0.0f, yaw_, 0.0f}));
        const Vec3 forward{std::sin(glm::radians(yaw_)), 0.0f, std::cos(glm::radians(yaw_))};
        const Vec3 wanted = forward * (speed_ * dt);
        const Vec3 moved = w.physics().moveBody(car, shape(), wanted);
        // Blocked: the car loses the speed it could not make.
        const float made = glm::dot(moved, forward);
        // Wanting 0.2 units in 0.02 s but making 0.05 leaves a speed of 2.5. The small margin
        // keeps rounding from counting as a block.
        if (std::abs(made) + 1e-5f < std::abs(speed_ * dt)) speed_ = dt > 0.0f ? made / dt : 0.0f;
    }
}

void VehicleController::onLateUpdate() {
    if (!driving_ || !camera || isBelow(*camera, object())) return;
    trailCamera(*camera, false);
}

void VehicleController::lookAbout(glm::vec2 fraction) {
    // A NaN let in here would survive the fmod and the later easing, and spoil the camera's
    // heading until the next cut.
    if (!std::isfinite(fraction.x) || !std::isfinite(fraction.y)) return;
    constexpr float kDragDegrees = 200.0f; // a drag across the whole view
    lookOffset_ = std::fmod(lookOffset_ + fraction.x * kDragDegrees, 360.0f);
    // Up and down by half as much, as on foot; the pitch stays where the player leaves it.
    lookPitch_ = std::clamp(lookPitch_ + fraction.y * kDragDegrees * 0.5f, minCameraPitch, maxCameraPitch);
    lastDrag_ = world().time();
}

// Behind and above the car, its heading easing after the car's (and the player's look about,
// which swings back a second after the last drag), pulled in front of solids.
void VehicleController::trailCamera(SceneObject& cam, bool cut) {
    const SceneObject& car = object();
    const float dt = world().deltaTime();
    const float rise = cameraHeight - 1.5f;
    if (cut) {
        lookOffset_ = 0.0f;
        // The pitch that puts the camera at cameraHeight: a rise of 1.5 over a distance of 7 is
        // about 12 degrees.
        lookPitch_ = std::clamp(glm::degrees(std::atan2(rise, std::max(0.1f, cameraDistance))),
                                minCameraPitch, maxCameraPitch);
    }
    // Exponential decay makes the swing back take the same time at any frame rate.
    if (world().time() - lastDrag_ > 1.0) lookOffset_ *= std::exp(-2.0f * dt);
    const float wanted = yaw_ + lookOffset_;
    // Easing over headingDelta takes the camera the short way when yaw_ wraps at 360, instead of a
    // full turn back.
    cameraYaw_ = cut ? wanted : cameraYaw_ + headingDelta(cameraYaw_, wanted) * (1.0f - std::exp(-6.0f * dt));
    const Vec3 pivot = car.position() + Vec3(0.0f, 1.5f, 0.0f);
    const float length = glm::length(Vec3{cameraDistance, rise, 0.0f});
    const float yaw = glm::radians(cameraYaw_), pitch = glm::radians(lookPitch_);
    // Unit vector from the pivot to the camera; yaw 0 and pitch 0 give -z, behind a car facing +z.
    const Vec3 back{-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
    Physics& physics = world().physics();
    const Vec3 at = cut ? arm_.snap(physics, pivot, back, length, &car)
                        : arm_.place(physics, pivot, back, length, dt, &car);
    cam.setPosition(at);
    cam.setRotation(lookRotation(-back));
    // Comes after the arm has settled the position, since the line of sight starts from where the
    // camera really ends up.
    arm_.fadeHiders(world(), at, car.position() + Vec3(0.0f, 0.75f, 0.0f), &car, dt);
}

} // namespace engine
