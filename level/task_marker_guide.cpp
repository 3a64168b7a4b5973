#include "level/task_marker_guide.h"

#include "engine/ui/screen_pin.h"
#include "level/task_trigger.h"

namespace game {

void TaskMarkerGuide::onUpdate() {
    if (engine::PathGuide* way = trail.get()) {
        const auto n = static_cast<std::size_t>(TaskTrigger::counterOftask);
        engine::SceneObject* current = n < markers.size() ? markers[n].get() : nullptr;
        way->goal = current && current->activeInHierarchy() ? current : nullptr;
    }
    const bool inCutScene = cutSceneCamera && cutSceneCamera->activeInHierarchy();
    bool covered = false;
    for (const auto& panel : hiddenWhile) covered = covered || (panel && panel->activeInHierarchy());
    if (TaskTrigger::counterOftask == shownTask_ && inCutScene == shownInCutScene_ &&
        covered == shownCovered_)
        return;
    shownTask_ = TaskTrigger::counterOftask;
    shownInCutScene_ = inCutScene;
    shownCovered_ = covered;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        engine::SceneObject* marker = markers[i].get();
        if (!marker) continue;
        const bool current = static_cast<int>(i) == TaskTrigger::counterOftask;
        if (auto* pin = marker->get<engine::ScreenPin>(); pin && pin->enabled() != current)
            pin->setEnabled(current);
        for (std::size_t c = 0; c < marker->childCount(); ++c) {
            engine::SceneObject& part = marker->child(c);
            const bool shown = current && !inCutScene && !covered;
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
