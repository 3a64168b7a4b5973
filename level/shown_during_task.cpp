/*
 * Compares the task counter with `task` on each update and switches the object's children, not the
 * object itself. An unset camera counts as off, so the counter alone then decides.
 */
#include "level/shown_during_task.h"

#include "engine/core/object.h"
#include "level/task_trigger.h"

namespace game {

void ShownDuringTask::onUpdate() {
    const bool shown =
        TaskTrigger::counterOftask == task && !(cutSceneCamera && cutSceneCamera->activeInHierarchy());
    engine::SceneObject& o = object();
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (o.child(i).activeSelf() != shown) o.child(i).setActive(shown);
}

void ShownDuringTask::bind(engine::Binder<ShownDuringTask>& b) {
    b.field("task", &ShownDuringTask::task).field("cutSceneCamera", &ShownDuringTask::cutSceneCamera);
}

} // namespace game
