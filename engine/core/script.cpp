/*
 * Makes the awaiters for sequences, tying each wait to the script's object and its present scene.
 */
#include "engine/core/script.h"

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

WaitAwaiter Script::wait(double seconds) const {
    const SceneObject& o = object();
    // Negative seconds mean the next frame to the awaiter, so they are raised to 0.
    return {
        &o.world().scheduler(), {o.scene() ? o.scene()->id() : 0, o.life()}, seconds < 0.0 ? 0.0 : seconds};
}

WaitAwaiter Script::nextFrame() const {
    const SceneObject& o = object();
    return {&o.world().scheduler(), {o.scene() ? o.scene()->id() : 0, o.life()}, -1.0};
}

} // namespace engine
