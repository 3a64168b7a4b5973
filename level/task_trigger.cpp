#include "level/task_trigger.h"

namespace game {

int TaskTrigger::counterOftask = 0;
engine::Ref<engine::SceneObject> TaskTrigger::boygirlModel;

void TaskTrigger::TaskingPosition() {}

void TaskTrigger::bind(engine::Binder<TaskTrigger>&) {}

} // namespace game
