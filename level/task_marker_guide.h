#pragma once
// TaskMarkerGuide: only the current task's marker guides. The chain leaves markers of an earlier
// level switched on (their minimap markers hidden) when a later level starts; their ring, beam and
// screen pin would point the player two ways at once. Every frame this shows the look (the
// marker's children) and the screen pin of marker `TaskTrigger.counterOftask` and hides those of
// every other marker; the markers' own active flags stay the chain's. While the cut-scene camera is
// on, the current marker's look is hidden too: a fixed camera that stands near the marker would look
// through its beam, and a tall portrait view takes in the ring at its feet (the wake-up scene does).
// Nor does any marker show behind an open panel of `hiddenWhile` (a result, the pause panel).
// The trail is led to the current marker. The parts that stand up (the beam, the beacon) are hidden
// while the follow camera stands within a few metres of the marker, so that they never fill the view.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/motion/path_guide.h"
#include "engine/scene/binder.h"

namespace game {

class TaskMarkerGuide : public engine::Script {
public:
    std::vector<engine::Ref<engine::SceneObject>> markers; // entry n is task n's marker
    engine::Ref<engine::SceneObject> cutSceneCamera;
    std::vector<engine::Ref<engine::SceneObject>> hiddenWhile;
    engine::Ref<engine::PathGuide> trail; // led to the current marker

    static constexpr float kClearWithin = 4.0f; // metres from the camera to the marker, on the ground

    void onUpdate() override;
    static void bind(engine::Binder<TaskMarkerGuide>& b);

private:
    // What the markers were last set for: nothing else changes their parts.
    int shownTask_ = -1;
    bool shownInCutScene_ = false;
    bool shownCameraClose_ = false;
    bool shownCovered_ = false;
};

} // namespace game
