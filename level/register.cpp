/*
 * Adds three level classes to the registry, each under its own class name, then passes the same
 * registry to registerLevelWorldScripts for the others.
 */
#include "level/register.h"

#include "engine/scene/binder.h"
#include "level/dialogues.h"
#include "level/game_controller_script.h"
#include "level/task_trigger.h"
#include "level/world_scripts.h"

namespace game {

void registerLevelClasses(engine::Registry& registry) {
    registry.add<Dialogues>("Dialogues");
    registry.add<GameControllerScript>("GameControllerScript");
    registry.add<TaskTrigger>("TaskTrigger");
    registerLevelWorldScripts(registry);
}

} // namespace game
