#include "engine/motion/tween.h"

namespace engine {

void Tweens::moveLocal(SceneObject&, const TweenSpec&) {}
void Tweens::rotateLocal(SceneObject&, const TweenSpec&) {}
void Tweens::stop(SceneObject&, TweenProperty) {}
bool Tweens::running(const SceneObject&, TweenProperty) const {
    return false;
}
void Tweens::advance(float) {}

} // namespace engine
