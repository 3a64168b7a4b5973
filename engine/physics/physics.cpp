#include "engine/physics/physics.h"

namespace engine {

void Physics::step(float) { (void)world_; }

} // namespace engine
