#pragma once
// Makes the play state and the progress record readable by name (`GameSaveData.unlockLevel`) for the
// headless runner's `print` / `expect` and the desktop player's inspector.
namespace engine {
class Registry;
}

namespace game {

void registerStateStatics(engine::Registry& registry);

} // namespace game
