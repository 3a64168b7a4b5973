#pragma once
// TaskTrigger: the task trigger. Its contact handler walks the chain of 24 tasks; TaskingPosition
// puts the chain at a level's first task.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace game {

class TaskTrigger : public engine::Script {
public:
    static int counterOftask;
    static engine::Ref<engine::SceneObject> boygirlModel;

    void TaskingPosition();

    static void bind(engine::Binder<TaskTrigger>& b);
};

} // namespace game
