// The way to the goal: planning it, its next corner, and the trail's marks along it.
#include "engine/motion/path_guide.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/motion/character_controller.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/navigation.h"
#include "engine/motion/shown_camera.h"

namespace engine {

namespace {
// Planning again: after the body moved this far, the goal this far, or this many seconds.
constexpr float kMovedOn = 0.5f;
constexpr float kGoalMoved = 0.3f;
constexpr double kStale = 1.0;
// The marks stop short of the goal by about a ring's radius.
constexpr float kRing = 0.7f;

float ground(const Vec3& a, const Vec3& b) {
    return glm::length(glm::vec2{a.x - b.x, a.z - b.z});
}
} // namespace

std::size_t nextCornerIndex(const std::vector<Vec3>& path, const Vec3& at) {
    for (std::size_t i = 1; i + 1 < path.size(); ++i)
        if (ground(path[i], at) >= PathGuide::kCornerReach) return i;
    return path.size() - 1;
}

SceneObject* PathGuide::body() const {
    const SceneObject* camera = follow.get();
    // Looked up again only when `follow` names another object (or has no follow camera yet).
    if (!camera) return nullptr;
    if (camera != cameraOf_ || !followCamera_) {
        cameraOf_ = camera;
        followCamera_ = camera->get<FollowCamera>();
    }
    const FollowCamera* follower = followCamera_.get();
    return follower ? follower->followed() : nullptr;
}

std::optional<Vec3> PathGuide::nextCorner() const {
    const std::vector<Vec3>& way = path();
    if (way.empty()) return std::nullopt;
    const SceneObject* b = body();
    return b ? way[nextCornerIndex(way, b->position())] : way.back();
}

bool PathGuide::bends() const {
    const auto corner = nextCorner();
    return corner && ground(*corner, path_.back()) > 1e-3f;
}

bool PathGuide::bendsRoundWalls() const {
    if (!bends()) return false;
    // Worked out when first asked, like the way itself: only a drawn pin asks.
    if (barePending_) {
        barePending_ = false;
        if (!world().navigation().findPath(plannedFrom_, plannedTo_, {}, barePath_)) barePath_.clear();
    }
    if (barePath_.empty()) return true;
    return ground(barePath_[nextCornerIndex(barePath_, plannedFrom_)], barePath_.back()) > 1e-3f;
}

void PathGuide::refresh() {
    const SceneObject* b = body();
    const SceneObject* g = goal.get();
    if (!b || !g) {
        path_.clear();
        planPending_ = false;
        plannedGoal_ = nullptr;
        return;
    }
    World& w = world();
    const Vec3 from = b->position(), to = g->position();
    const bool stale = g != plannedGoal_ || ground(from, plannedFrom_) > kMovedOn ||
                       ground(to, plannedTo_) > kGoalMoved || w.time() - plannedAt_ >= kStale - 1e-9;
    if (!stale) return;
    w.navigation().peopleInTheWay(peopleAtPlan_);
    planPending_ = true;
    barePending_ = true;
    plannedGoal_ = g;
    plannedFrom_ = from;
    plannedTo_ = to;
    plannedAt_ = w.time();
}

// The plan refresh made last, worked out: headless frames mostly never ask for it.
void PathGuide::workOutPlan() const {
    planPending_ = false;
    if (!world().navigation().findPath(plannedFrom_, plannedTo_, peopleAtPlan_, path_)) path_.clear();
}

bool PathGuide::steering(const SceneObject& b) const {
    const SceneObject* camera = follow.get();
    if (!camera || shownCamera(world()) != camera) return false;
    const auto* walker = b.get<ThirdPersonController>();
    const Joystick* stick = walker ? walker->joystick.get() : nullptr;
    return stick && stick->live();
}

bool PathGuide::leads() const {
    const SceneObject* b = body();
    return b && !path().empty() && steering(*b);
}

void PathGuide::onUpdate() {
    refresh();
    const SceneObject* b = body();
    if (!world().drawsFrames() || !b || path().empty() || !steering(*b)) {
        hideMarks();
        return;
    }
    flow_ = std::fmod(flow_ + flowSpeed * world().deltaTime(), spacing);
    layMarks(*b);
}

void PathGuide::hideMarks() {
    if (marksHidden_) return;
    for (std::size_t i = 0; i < object().childCount(); ++i) object().child(i).setActive(false);
    marksHidden_ = true;
}

void PathGuide::layMarks(const SceneObject& b) {
    marksHidden_ = false;
    SceneObject& self = object();
    const std::size_t count = self.childCount();
    const float reach = startAhead + spacing * static_cast<float>(count);
    // The way from where the body stands: its next corner on, then the rest of the path.
    const Vec3 at = b.position();
    const std::size_t corner = nextCornerIndex(path_, at);
    Vec3 segmentStart{at.x, path_[corner].y, at.z};
    std::size_t segmentEnd = corner;
    float walked = 0.0f; // along the way, up to segmentStart
    for (std::size_t m = 0; m < count; ++m) {
        SceneObject& mark = self.child(m);
        const float want = startAhead + flow_ + spacing * static_cast<float>(m);
        // Along the way to the distance `want`.
        while (segmentEnd < path_.size() && walked + ground(segmentStart, path_[segmentEnd]) < want) {
            walked += ground(segmentStart, path_[segmentEnd]);
            segmentStart = path_[segmentEnd];
            ++segmentEnd;
        }
        // Past the goal, or inside the ring round it, the marks rest.
        float toGoal = 0.0f;
        if (segmentEnd < path_.size()) {
            toGoal = ground(segmentStart, path_[segmentEnd]) - (want - walked);
            for (std::size_t i = segmentEnd; i + 1 < path_.size(); ++i)
                toGoal += ground(path_[i], path_[i + 1]);
        }
        if (segmentEnd >= path_.size() || toGoal < kRing) {
            if (mark.activeSelf()) mark.setActive(false);
            continue;
        }
        const Vec3 end = path_[segmentEnd];
        const Vec3 along = end - segmentStart;
        const float length = std::max(ground(segmentStart, end), 1e-4f);
        const float t = (want - walked) / length;
        const Vec3 place = segmentStart + along * t + Vec3{0.0f, lift, 0.0f};
        if (!mark.activeSelf()) mark.setActive(true);
        mark.setPosition(place);
        mark.setRotation(fromEulerDegrees({0.0f, glm::degrees(std::atan2(along.x, along.z)), 0.0f}));
        // Fading in at the body, out towards the far end of the trail and into the ring.
        const float near = std::clamp((want - startAhead) / spacing, 0.0f, 1.0f);
        const float far = std::clamp(1.0f - (want - startAhead) / (reach - startAhead), 0.0f, 1.0f);
        const float arriving = std::clamp((toGoal - kRing) / kRing, 0.0f, 1.0f);
        const float fade = near * std::sqrt(far) * arriving;
        mark.setFade(fade);
        for (std::size_t part = 0; part < mark.childCount(); ++part) mark.child(part).setFade(fade);
    }
}

} // namespace engine
