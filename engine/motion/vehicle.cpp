// The vehicle: getting in and out, driving input, blocked movement, its trailing camera.
#include "engine/motion/vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/touch.h"

namespace engine {

VehicleController::~VehicleController() {
    withdraw(*this, world_);
}

void VehicleController::onAttach() {
    world_ = &world();
    announce(*this);
}

namespace {
SceneObject* firstActiveTagged(const SceneObject& o, std::string_view tag) {
    if (!o.activeInHierarchy()) return nullptr;
    if (o.compareTag(tag)) return const_cast<SceneObject*>(&o);
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (SceneObject* f = firstActiveTagged(o.child(i), tag)) return f;
    return nullptr;
}

SceneObject* findPlayer(World& w) {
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
} // namespace

void VehicleController::getIn() {
    if (camera) camera->setActive(true);
    SceneObject* body = playerBody ? playerBody.get() : findPlayer(world());
    if (body && body != &object()) {
        body->setActive(false);
        hidden_ = body;
    }
    driving_ = true;
    speed_ = 0.0f;
}

void VehicleController::getOut() {
    if (!driving_) return;
    driving_ = false;
    speed_ = 0.0f;
    if (camera) camera->setActive(false);
    if (SceneObject* body = hidden_.get()) {
        const SceneObject& car = object();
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
    const float throttle = ahead > 0.0f ? std::max(0.3f, ahead) : 0.3f;
    return {steer, throttle};
}

void VehicleController::onUpdate() {
    World& w = world();
    if (!driving_ || w.timeScale() <= 0.0f) return;
    const float dt = w.deltaTime();
    const glm::vec2 stick = joystick ? joystick->value() : glm::vec2{0.0f};
    // Throttle: with the motion it speeds up, against it it brakes (and then reverses).
    if (std::abs(stick.y) > 1e-4f) {
        const bool against = speed_ * stick.y < 0.0f;
        speed_ += stick.y * (against ? braking : acceleration) * dt;
    } else {
        const float slow = drag * dt;
        speed_ = std::abs(speed_) <= slow ? 0.0f : speed_ - std::copysign(slow, speed_);
    }
    speed_ = std::clamp(speed_, -reverseSpeed, maxSpeed);
    SceneObject& car = object();
    if (std::abs(speed_) > 1e-4f) {
        // Steering turns the car in proportion to its speed, the other way round when reversing.
        const float turn = stick.x * steerSpeed * dt * std::clamp(speed_ / maxSpeed * 2.0f, -1.0f, 1.0f);
        Vec3 euler = car.eulerAngles();
        car.setRotation(fromEulerDegrees(Vec3{euler.x, euler.y + turn, euler.z}));
        Vec3 forward = car.forward();
        forward.y = 0.0f;
        forward = glm::length(forward) > 1e-6f ? glm::normalize(forward) : Vec3{0, 0, 1};
        const Vec3 wanted = forward * (speed_ * dt);
        const Vec3 moved = w.physics().moveBody(car, shape(), wanted);
        // Blocked: the car loses the speed it could not make.
        const float made = glm::dot(moved, forward);
        if (std::abs(made) + 1e-5f < std::abs(speed_ * dt)) speed_ = dt > 0.0f ? made / dt : 0.0f;
    }
}

void VehicleController::onLateUpdate() {
    if (!driving_ || !camera) return;
    SceneObject& cam = *camera;
    const SceneObject& car = object();
    if (isBelow(cam, car)) return;
    Vec3 back = -car.forward();
    back.y = 0.0f;
    back = glm::length(back) > 1e-6f ? glm::normalize(back) : Vec3{0, 0, -1};
    cam.setPosition(car.position() + back * cameraDistance + Vec3(0.0f, cameraHeight, 0.0f));
    cam.setRotation(lookRotation(car.position() + Vec3(0.0f, 1.0f, 0.0f) - cam.position()));
}

} // namespace engine
