#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"

namespace engine {

void registerMotionClasses(Registry&) {}

} // namespace engine
