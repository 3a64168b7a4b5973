#pragma once
// The click sound that button handlers play: the active object named "Click" and its audio source.
// Shared by the result dialogs and the front end's buttons; it owns no state.
namespace engine {
class World;
}

namespace game {

// Finds, at this moment, the active object named "Click" and plays its audio source from the
// beginning. Without such an object (or without an audio source on it) it logs a warning and
// does nothing else, so the button's own action still runs.
void playClickSound(engine::World& world);

} // namespace game
