#pragma once
// Registers every class of level play with the binder registry (fields, operations, statics).
namespace engine {
class Registry;
}

namespace game {

// Dialogues, GameControllerScript and TaskTrigger, then the world scripts (registerLevelWorldScripts,
// level/world_scripts.h).
void registerLevelClasses(engine::Registry& registry);

} // namespace game
