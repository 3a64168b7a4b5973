#pragma once
// ObjectivePlace: where the typed objective line is drawn. While the player walks it sits where the
// scene puts it, under the HUD's top bar; while the cut-scene camera is on it moves to the foot of
// the screen, as a subtitle, so that a line still being typed when a cut scene starts (level 3's
// starts at once) does not cover the scene's action. While one of `upWhile` is shown (the alarm
// button, which rings at the foot of the waking scene) it stays under the top bar. Only where it
// is drawn changes: what is typed and when stays the objective text's.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"
#include "engine/ui/ui.h"

namespace game {

class ObjectivePlace : public engine::Script {
public:
    engine::Ref<engine::RectTransform> line;
    engine::Ref<engine::SceneObject> cutSceneCamera;
    std::vector<engine::Ref<engine::SceneObject>> upWhile;
    // The line's rect during a cut scene.
    glm::vec2 cutSceneAnchor{0.5f, 0.0f};
    glm::vec2 cutScenePivot{0.5f, 0.0f};
    glm::vec2 cutScenePosition{0.0f, 40.0f};
    glm::vec2 cutSceneSize{640.0f, 110.0f};

    void onStart() override;
    void onUpdate() override;
    static void bind(engine::Binder<ObjectivePlace>& b);

private:
    struct Rect {
        glm::vec2 anchorMin, anchorMax, pivot, position, size;
    };
    Rect walking_{}; // the rect as the scene authored it
    bool inCutScene_ = false;
};

} // namespace game
