// The navigation agent: plans over the navigation mesh and walks its object along the path.
#include "engine/motion/nav_agent.h"

#include "engine/media/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/motion/navigation.h"

namespace engine {

NavAgent::~NavAgent() {
    withdraw(*this, world_);
}

void NavAgent::onAttach() {
    world_ = &world();
    announce(*this);
    path_.reserve(32);
}

void NavAgent::setDestination(const Vec3& destination) {
    destination_ = destination;
    if (!hasPath_ || glm::distance(destination, planned_) > replanDistance) {
        wantsPlan_ = true;
    } else if (!path_.empty()) {
        path_.back() = destination; // small moves: the last corner follows
    }
}

void NavAgent::resetPath() {
    hasPath_ = false;
    wantsPlan_ = false;
    path_.clear();
    next_ = 0;
    currentSpeed_ = 0.0f;
}

float NavAgent::remainingDistance() const {
    if (!hasPath_ || next_ >= path_.size()) return 0.0f;
    float total = glm::distance(object().position(), path_[next_]);
    for (std::size_t i = next_ + 1; i < path_.size(); ++i) total += glm::distance(path_[i - 1], path_[i]);
    return total;
}

void NavAgent::plan() {
    wantsPlan_ = false;
    planned_ = destination_;
    next_ = 0;
    hasPath_ = world().navigation().findPath(object().position(), destination_, path_);
    if (!hasPath_) {
        path_.clear();
        return;
    }
    // The first corner is where the agent stands.
    if (path_.size() > 1) next_ = 1;
}

void NavAgent::onUpdate() {
    move();
    // Like the third-person controller, the agent tells its model's animator how fast it goes.
    if (!animator_) animator_ = findAnimator(object());
    if (Animator* a = animator_.get()) a->setFloat("Speed", currentSpeed_);
}

void NavAgent::move() {
    if (wantsPlan_) plan();
    if (!hasPath_) return;
    const float dt = world().deltaTime();
    if (dt <= 0.0f) return;
    SceneObject& self = object();
    float left = remainingDistance();
    if (left <= stoppingDistance + 1e-5f) {
        currentSpeed_ = 0.0f;
        return;
    }
    currentSpeed_ = std::min(speed, currentSpeed_ + acceleration * dt);
    // Never closer than the stopping distance.
    float travel = std::min(currentSpeed_ * dt, left - stoppingDistance);
    Vec3 p = self.position();
    Vec3 heading{0.0f};
    while (travel > 0.0f && next_ < path_.size()) {
        const Vec3 to = path_[next_] - p;
        const float d = glm::length(to);
        if (d > 1e-6f) heading = to / d;
        if (d <= travel) {
            p = path_[next_];
            travel -= d;
            ++next_;
        } else {
            p += to / d * travel;
            travel = 0.0f;
        }
    }
    self.setPosition(p);
    heading.y = 0.0f;
    if (glm::dot(heading, heading) > 1e-8f) {
        const float yaw = glm::degrees(std::atan2(heading.x, heading.z));
        float current = self.eulerAngles().y;
        float delta = std::fmod(yaw - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        if (delta < -180.0f) delta += 360.0f;
        const float step = angularSpeed * dt;
        current += std::clamp(delta, -step, step);
        self.setRotation(fromEulerDegrees(Vec3{0.0f, current, 0.0f}));
    }
    if (next_ >= path_.size()) currentSpeed_ = 0.0f;
}

} // namespace engine
