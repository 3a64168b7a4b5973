/*
 * Runs the five area registrations in turn, all filling the one registry passed in.
 */
#include "engine/scene/engine_classes.h"

namespace engine {

void registerEngineClasses(Registry& registry) {
    registerPhysicsClasses(registry);
    registerInputClasses(registry);
    registerMotionClasses(registry);
    registerMediaClasses(registry);
    registerUiClasses(registry);
}

} // namespace engine
