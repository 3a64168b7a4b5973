#include "engine/motion/navigation.h"

namespace engine {

void Navigation::build(Scene&) { (void)world_; }

} // namespace engine
