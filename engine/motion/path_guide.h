#pragma once
// PathGuide: the way from the walking body to a goal over the navigation mesh, and the trail that
// shows it on the ground. The game sets `goal` (the current task's marker); the guide follows the
// body that `follow` (the follow camera) trails. While that camera is the one shown and the body's
// stick is live (not in a cut scene, not under a panel), its children, the trail's marks, are laid
// along the first metres of the way, flowing towards the goal and fading with distance; otherwise
// they are hidden. The way is planned again when the goal changes, the body has moved on, or a
// while has passed; headless (no frame is drawn) the marks stay hidden but the way is kept, for the
// screen pin and the runner: it is worked out when first read, from where the body and the goal and
// the people in the way were when it went stale, so it is the same way whenever it is read. Nothing
// is allocated per frame once the path's storage has grown.
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/motion/nav_detour.h"

namespace engine {

template <class T> class Binder;
class FollowCamera;

// The index of the next corner of `path` (corners from the body's end, as a navigation path) for a
// body at `at`: the first corner after the start that is not within PathGuide::kCornerReach of it,
// else the last point. `path` must not be empty.
std::size_t nextCornerIndex(const std::vector<Vec3>& path, const Vec3& at);

class PathGuide : public Script {
public:
    Ref<SceneObject> follow; // the follow camera: the body it trails walks the way
    Ref<SceneObject> goal;   // none: no way is shown
    float spacing = 0.9f;    // metres between two marks along the way
    float startAhead = 0.8f; // the first mark's distance in front of the body
    float flowSpeed = 1.2f;  // metres per second the marks move towards the goal
    float lift = 0.06f;      // above the ground

    // The body whose way it is: what `follow` trails, or none.
    SceneObject* body() const;
    // The corners of the way as last planned, the body's end first; empty when there is none.
    const std::vector<Vec3>& path() const {
        if (planPending_) workOutPlan();
        return path_;
    }
    // The next corner of the way that the body does not stand at already; the goal itself once the
    // way runs straight to it. None without a way.
    std::optional<Vec3> nextCorner() const;
    // True when the next corner is not the goal: something stands between the body and the goal.
    bool bends() const;
    // True when that something is more than the people in the way: the way over the mesh alone, as
    // planned, bends too (round a wall, a counter). A way that only steps aside for people does not.
    bool bendsRoundWalls() const;
    // True while the body is steered through the follow camera: the way leads it. The trail is on
    // the ground then, in the frames that are drawn. (Asked, not kept: finding the shown camera
    // walks the whole scene, too dear for every headless frame.)
    bool leads() const;

    // Plans the way anew if it is stale: the goal changed, the body moved on, or a while passed.
    void refresh();

    void onUpdate() override;

    static void bind(Binder<PathGuide>& b);

    static constexpr float kCornerReach = 0.5f; // a corner nearer the body than this is passed

private:
    void workOutPlan() const;
    bool steering(const SceneObject& body) const;
    void layMarks(const SceneObject& body);
    void hideMarks();

    mutable const SceneObject* cameraOf_ = nullptr; // the `follow` object followCamera_ was found on
    mutable Ref<FollowCamera> followCamera_;
    mutable std::vector<Vec3> path_;
    mutable bool planPending_ = false;   // planned from plannedFrom_ to plannedTo_, not yet worked out
    mutable std::vector<Vec3> barePath_; // the same plan with no people in the way
    mutable bool barePending_ = false;   // barePath_ not yet worked out for the plan
    std::vector<NavDisc> peopleAtPlan_;  // the people in the way at the plan
    const SceneObject* plannedGoal_ = nullptr;
    Vec3 plannedFrom_{0.0f};
    Vec3 plannedTo_{0.0f};
    double plannedAt_ = -1.0;
    float flow_ = 0.0f; // metres the marks have flowed, modulo the spacing
    bool marksHidden_ = false;
};

} // namespace engine
