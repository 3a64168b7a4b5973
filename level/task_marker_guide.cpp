/*
 * Turns the task counter into what the player sees of the markers. Each update leads the trail and
 * works out four conditions: the task, the cut scene, a covering panel and a close camera. Only
 * when one of them has changed are the markers' pins and parts set again.
 */
#include "level/task_marker_guide.h"

#include "engine/ui/screen_pin.h"
#include "level/task_trigger.h"

namespace game {

void TaskMarkerGuide::onUpdate() {
    // A negative counter becomes a huge unsigned number, so it fails the bound check and there is
    // no current marker.
    const auto n = static_cast<std::size_t>(TaskTrigger::counterOftask);
    engine::SceneObject* current = n < markers.size() ? markers[n].get() : nullptr;
    // A follow camera standing at the marker would look through the beam and into the beacon.
    bool cameraClose = false;
    // This runs before the early return below, so the trail follows the marker's active flag even
    // when the four conditions stay the same. Without a trail there is no follow camera to
    // measure, and cameraClose stays false.
    if (engine::PathGuide* way = trail.get()) {
        way->goal = current && current->activeInHierarchy() ? current : nullptr;
        if (const engine::SceneObject* camera = way->follow.get(); camera && current) {
            // Height is left out: a camera 3 along x, 2 along z and 10 above the marker is about
            // 3.6 away, which counts as close.
            const engine::Vec3 d = camera->position() - current->position();
            cameraClose = glm::length(glm::vec2{d.x, d.z}) < kClearWithin;
        }
    }
    const bool inCutScene = cutSceneCamera && cutSceneCamera->activeInHierarchy();
    bool covered = false;
    for (const auto& panel : hiddenWhile) covered = covered || (panel && panel->activeInHierarchy());
    // shownTask_ starts at -1, so the first update with a real task number always gets past this
    // check. A new condition for visibility must be compared and stored here too, or its changes
    // would go unnoticed.
    if (TaskTrigger::counterOftask == shownTask_ && inCutScene == shownInCutScene_ &&
        covered == shownCovered_ && cameraClose == shownCameraClose_)
        return;
    shownTask_ = TaskTrigger::counterOftask;
    shownInCutScene_ = inCutScene;
    shownCovered_ = covered;
    shownCameraClose_ = cameraClose;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        engine::SceneObject* marker = markers[i].get();
        if (!marker) continue;
        const bool isCurrent = static_cast<int>(i) == TaskTrigger::counterOftask;
        // The pin depends on the task alone; a cut scene, a panel or a close camera hides the
        // parts but leaves the pin enabled.
        if (auto* pin = marker->get<engine::ScreenPin>(); pin && pin->enabled() != isCurrent)
            pin->setEnabled(isCurrent);
        for (std::size_t c = 0; c < marker->childCount(); ++c) {
            engine::SceneObject& part = marker->child(c);
            const bool standsUp = part.localPosition().y > 1.0f; // the beam and the beacon
            const bool shown = isCurrent && !inCutScene && !covered && !(standsUp && cameraClose);
            if (part.activeSelf() != shown) part.setActive(shown);
        }
    }
}

void TaskMarkerGuide::bind(engine::Binder<TaskMarkerGuide>& b) {
    b.field("markers", &TaskMarkerGuide::markers, engine::Need{.count = 24})
        .field("cutSceneCamera", &TaskMarkerGuide::cutSceneCamera)
        .field("trail", &TaskMarkerGuide::trail)
        .field("hiddenWhile", &TaskMarkerGuide::hiddenWhile);
}

} // namespace game
