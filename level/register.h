#pragma once
// Registers every class of level play with the binder registry (fields, operations, statics), and
// the resets of their statics for tests that play several runs in one process.
namespace engine {
class Registry;
}

namespace game {

// Dialogues, GameControllerScript and TaskTrigger, then the world scripts (registerLevelWorldScripts,
// level/world_scripts.h). Also calls registerLevelResets.
void registerLevelClasses(engine::Registry& registry);

// Adds the resets of the level statics to resetRun (state/reset_run.h). Calling it twice is harmless.
void registerLevelResets();

} // namespace game
