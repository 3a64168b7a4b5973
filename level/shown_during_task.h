#pragma once
// ShownDuringTask: someone the player is sent to waits where the marker leads. The object's children
// are shown while the task chain is at `task` and the player walks (the cut-scene camera is off), and
// hidden otherwise: the crush on the bench while the player goes to talk to them, before the talking
// scene shows its own figures there.
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace game {

class ShownDuringTask : public engine::Script {
public:
    int task = 0;
    engine::Ref<engine::SceneObject> cutSceneCamera;

    void onUpdate() override;
    static void bind(engine::Binder<ShownDuringTask>& b);
};

} // namespace game
