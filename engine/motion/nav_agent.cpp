// The navigation agent: takes its destination to the mesh, plans over it and walks its object along
// the path on the mesh's surface.
#include "engine/motion/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/media/animator.h"
#include "engine/motion/navigation.h"
#include "engine/physics/physics.h"

namespace engine {

namespace {

// A place the agent's object was put at by something else (a teleport, a cut scene) is at least this
// far from where the agent left it.
constexpr float kMovedElsewhere = 1e-3f;
constexpr float kChestHeight = 1.0f;
constexpr float kGiveWayMargin = 0.1f;

} // namespace

NavAgent::~NavAgent() {
    withdraw(*this, world_);
}

void NavAgent::onAttach() {
    world_ = &world();
    announce(*this);
    path_.reserve(32);
    hits_.reserve(16);
}

void NavAgent::stop() {
    hasPath_ = false;
    wantsPlan_ = false;
    path_.clear();
    next_ = 0;
    currentSpeed_ = 0.0f;
}

void NavAgent::resetPath() {
    stop();
}

void NavAgent::setDestination(const Vec3& destination) {
    destination_ = destination;
    if (const NavQuery* query = world().navigation().query()) {
        const auto found = query->nearest(destination, searchExtents);
        if (!found) {
            if (!saidOffMesh_) {
                char where[96];
                std::snprintf(where, sizeof where, "(%.2f, %.2f, %.2f)", destination.x, destination.y,
                              destination.z);
                log().warning("NavAgent '" + object().name() + "': destination " + where +
                              " is not near the navigation mesh; it stops");
                saidOffMesh_ = true;
            }
            stop();
            return;
        }
        target_ = *found;
    } else {
        target_ = {-1, destination}; // a scene with no mesh: straight lines
    }
    saidOffMesh_ = false;
    if (!hasPath_ || glm::distance(target_.position, planned_) > replanDistance) {
        wantsPlan_ = true;
    } else if (!path_.empty()) {
        path_.back() = target_.position; // small moves: the last corner follows, on the mesh
    }
}

float NavAgent::remainingDistance() const {
    if (!hasPath_ || next_ >= path_.size()) return 0.0f;
    float total = glm::distance(object().position(), path_[next_]);
    for (std::size_t i = next_ + 1; i < path_.size(); ++i) total += glm::distance(path_[i - 1], path_[i]);
    return total;
}

// Finds where the agent stands on the mesh: once at the start, and again whenever something else
// moved its object. False when it is nowhere near the mesh.
bool NavAgent::place() {
    const Vec3 p = object().position();
    if (at_.poly >= 0 && glm::distance(p, at_.position) <= kMovedElsewhere) return true;
    const NavQuery* query = world().navigation().query();
    const auto found = query ? query->nearest(p, searchExtents) : std::nullopt;
    if (!found) {
        at_ = {};
        return false;
    }
    at_ = *found;
    object().setPosition(at_.position);
    wantsPlan_ = wantsPlan_ || hasPath_;
    return true;
}

void NavAgent::plan() {
    wantsPlan_ = false;
    planned_ = target_.position;
    next_ = 0;
    const NavQuery* query = world().navigation().query();
    if (query) {
        hasPath_ = query->findPath(at_, target_, path_);
        if (hasPath_) world().navigation().steerRoundPeople(path_);
    } else
        hasPath_ = world().navigation().findPath(object().position(), target_.position, path_);
    if (!hasPath_) {
        path_.clear();
        return;
    }
    if (path_.size() > 1) next_ = 1; // the first corner is where the agent stands
}

// One straight piece of the walk, `distance` from `from` towards `to`: over the mesh's surface when
// there is one.
Vec3 NavAgent::stepTowards(const Vec3& from, const Vec3& to, float distance) {
    const Vec3 along = to - from;
    const float length = glm::length(along);
    const Vec3 goal = length > distance ? from + along / length * distance : to;
    if (const NavQuery* query = world().navigation().query(); query && at_.poly >= 0) {
        at_ = query->moveAlongSurface(at_, goal);
        return at_.position;
    }
    return goal;
}

// A moving body (the player) that comes closer than two radii is given way: the agent steps straight
// away from it, over the surface, instead of standing inside it. True when it did.
bool NavAgent::giveWay(float dt) {
    SceneObject& self = object();
    const Vec3 p = self.position();
    const float keep = 2.0f * radius + kGiveWayMargin;
    // Down onto the agent from above its head: meets a body standing within `keep` of it.
    world().physics().castAllBodies(p + Vec3{0.0f, kChestHeight + 2.0f, 0.0f},
                                    p + Vec3{0.0f, kChestHeight, 0.0f}, keep, &self, hits_);
    Vec3 away{0.0f};
    for (const Collider* c : hits_) {
        const SceneObject* body = c->body();
        if (!body) continue;
        Vec3 from = p - body->position();
        from.y = 0.0f;
        const float d = glm::length(from);
        if (d >= keep) continue;
        away += d > 1e-4f ? from / d * (keep - d) : Vec3{keep, 0.0f, 0.0f};
    }
    const float need = glm::length(away);
    if (need < 1e-4f) return false;
    const float step = std::min(need, speed * dt);
    Vec3 to = p + away / need * step;
    to = stepTowards(p, to, step);
    self.setPosition(to);
    at_.position = to;
    currentSpeed_ = glm::distance(p, to) / dt;
    wantsPlan_ = wantsPlan_ || hasPath_;
    return true;
}

void NavAgent::onUpdate() {
    move();
    // Like the third-person controller, the agent tells its model's animator how fast it goes.
    if (!animator_) animator_ = findAnimator(object());
    if (Animator* a = animator_.get()) a->setFloat("Speed", currentSpeed_);
}

void NavAgent::move() {
    const bool meshed = world().navigation().hasMesh();
    if (meshed && !place()) {
        currentSpeed_ = 0.0f;
        return;
    }
    if (wantsPlan_) plan();
    const float dt = world().deltaTime();
    if (dt <= 0.0f) return;
    if (giveWay(dt) || !hasPath_) return;
    SceneObject& self = object();
    const float left = remainingDistance();
    if (left <= stoppingDistance + 1e-3f) {
        currentSpeed_ = 0.0f;
        return;
    }
    // Speeds up to its speed and brakes as hard as it speeds up, so as to stand at the stopping distance.
    const float braking = std::sqrt(2.0f * acceleration * (left - stoppingDistance));
    currentSpeed_ =
        std::min({speed, currentSpeed_ + acceleration * dt, std::max(braking, acceleration * dt)});
    float travel = std::min(currentSpeed_ * dt, left - stoppingDistance);
    const Vec3 start = self.position();
    const NavPoint startAt = at_;
    const std::size_t startNext = next_;
    Vec3 heading{0.0f};
    Vec3 p = start;
    while (travel > 1e-6f && next_ < path_.size()) {
        const Vec3 corner = path_[next_];
        const float d = glm::distance(p, corner);
        if (d > 1e-6f) heading = (corner - p) / d;
        const float move = std::min(travel, d);
        const Vec3 reached = stepTowards(p, corner, move);
        travel -= move;
        // A wall of the mesh stopped it short of where it aimed (seen from above: the mesh's height
        // between two corners need not be the straight line's).
        const float across = std::hypot(p.x - corner.x, p.z - corner.z);
        const bool blocked = std::hypot(reached.x - corner.x, reached.z - corner.z) >
                             across - (d > 1e-6f ? move * across / d : 0.0f) + 1e-3f;
        p = reached;
        if (blocked) {
            // The last corner followed the destination across a wall's end: a new path goes round.
            wantsPlan_ = true;
            break;
        }
        if (d <= move + 1e-6f) ++next_;
    }
    self.setPosition(p);
    at_.position = p;
    // A moving body in the way (the player's, a car) stops the step: the agent waits rather than walk
    // through it. Doors it passes, as the mesh does: they open for the player it follows.
    const Vec3 up{0.0f, kChestHeight, 0.0f};
    world().physics().castAllBodies(start + up, p + up, radius + kGiveWayMargin, &self, hits_);
    if (std::any_of(hits_.begin(), hits_.end(), [](const Collider* c) { return c->body() != nullptr; })) {
        self.setPosition(start);
        at_ = startAt;
        next_ = startNext;
        currentSpeed_ = 0.0f;
        return;
    }
    heading.y = 0.0f;
    if (glm::dot(heading, heading) > 1e-8f) {
        const float yaw = glm::degrees(std::atan2(heading.x, heading.z));
        float current = yawDegrees(self.rotation());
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
