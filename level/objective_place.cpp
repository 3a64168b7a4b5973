/*
 * Moves the objective line between two rects as cut scenes start and end. onStart saves the
 * authored rect, which must happen before the first move or there would be nothing to go back to.
 * onUpdate then works out the wanted state and compares it with inCutScene_.
 */
#include "level/objective_place.h"

namespace game {

void ObjectivePlace::onStart() {
    walking_ = {line->anchorMin, line->anchorMax, line->pivot, line->position, line->size};
}

void ObjectivePlace::onUpdate() {
    bool cutScene = cutSceneCamera->activeInHierarchy();
    // One visible entry is enough to veto the move; empty entries are skipped.
    for (const auto& shown : upWhile)
        if (shown && shown->activeInHierarchy()) cutScene = false;
    // The rect is rewritten on a change of state, not on each frame.
    if (cutScene == inCutScene_) return;
    inCutScene_ = cutScene;
    engine::RectTransform& rect = *line;
    if (cutScene) {
        rect.setAnchor(cutSceneAnchor);
        rect.pivot = cutScenePivot;
        rect.position = cutScenePosition;
        rect.size = cutSceneSize;
    } else {
        rect.anchorMin = walking_.anchorMin;
        rect.anchorMax = walking_.anchorMax;
        rect.pivot = walking_.pivot;
        rect.position = walking_.position;
        rect.size = walking_.size;
    }
}

void ObjectivePlace::bind(engine::Binder<ObjectivePlace>& b) {
    b.field("line", &ObjectivePlace::line)
        .field("cutSceneCamera", &ObjectivePlace::cutSceneCamera)
        .field("upWhile", &ObjectivePlace::upWhile)
        .field("cutSceneAnchor", &ObjectivePlace::cutSceneAnchor)
        .field("cutScenePivot", &ObjectivePlace::cutScenePivot)
        .field("cutScenePosition", &ObjectivePlace::cutScenePosition)
        .field("cutSceneSize", &ObjectivePlace::cutSceneSize);
}

} // namespace game
