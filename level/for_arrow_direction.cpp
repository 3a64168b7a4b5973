/*
 * Centres an arrow between two points, at its own height, and turns it from start towards end.
 */
#include "level/for_arrow_direction.h"

namespace game {

void ForArrowDirection::TransformArrow(engine::Vec3 start, engine::Vec3 end, float height) {
    const engine::Vec3 m = (start + end) / 2.0f;
    arrow->setPosition(engine::Vec3{m.x, height, m.z});
    // The inverse cancels the model's own axes, so its -X tip follows the line.
    arrow->setRotation(
        engine::lookRotation(end - start, engine::Vec3{0.0f, 1.0f, 0.0f}) *
        glm::inverse(engine::lookRotation(engine::Vec3{-1.0f, 0.0f, 0.0f}, engine::Vec3{0.0f, 0.0f, 1.0f})));
}

void ForArrowDirection::bind(engine::Binder<ForArrowDirection>& b) {
    b.field("arrow", &ForArrowDirection::arrow);
}

} // namespace game
