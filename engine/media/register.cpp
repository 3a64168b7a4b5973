#include "engine/media/animator.h"
#include "engine/media/particles.h"
#include "engine/media/shape.h"
#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"

namespace engine {

void registerMediaClasses(Registry& registry) {
    registry.add<Animator>("Animator");
    registry.add<ParticleSystem>("ParticleSystem");
    registry.add<Shape>("Shape");
}

} // namespace engine
