#include "engine/motion/tween.h"

namespace engine {

void Tweens::advance(float) { (void)world_; }

} // namespace engine
