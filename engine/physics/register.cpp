#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"

namespace engine {

void registerPhysicsClasses(Registry&) {}

} // namespace engine
