// Scene-file settings of the input classes.
#include "engine/input/joystick.h"
#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"

namespace engine {

void Joystick::bind(Binder<Joystick>& b) {
    b.field("blockedBy", &Joystick::blockedBy);
}

void registerInputClasses(Registry& registry) {
    registry.add<Joystick>("Joystick");
}

} // namespace engine
