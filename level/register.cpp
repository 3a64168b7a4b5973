/*
 * Gathers level play's registration in one place: registerLevelClasses adds three classes and the
 * world scripts, then queues the resets that put the task chain's and the director's statics back
 * between runs.
 */
#include "level/register.h"

#include "engine/scene/binder.h"
#include "level/dialogues.h"
#include "level/game_controller_script.h"
#include "level/task_trigger.h"
#include "level/world_scripts.h"
#include "state/reset_run.h"

namespace game {

void registerLevelResets() {
    addRunReset(&TaskTrigger::resetStatics);
    addRunReset(&GameControllerScript::resetStatics);
}

void registerLevelClasses(engine::Registry& registry) {
    registry.add<Dialogues>("Dialogues");
    registry.add<GameControllerScript>("GameControllerScript");
    registry.add<TaskTrigger>("TaskTrigger");
    registerLevelWorldScripts(registry);
    registerLevelResets();
}

} // namespace game
