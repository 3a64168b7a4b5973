/*
 * Limits a stick to the unit circle and reports it only while live.
 */
#include "engine/ui/touch.h"

#include "engine/core/object.h"

namespace engine {

bool Joystick::live() const { return object().activeInHierarchy() && enabled(); }

glm::vec2 Joystick::value() const { return live() ? stick_ : glm::vec2{0.0f}; }

void Joystick::set(glm::vec2 stick) {
    const float length = glm::length(stick);
    // {1, 1} is kept as about {0.71, 0.71}.
    stick_ = length > 1.0f ? stick / length : stick;
}

} // namespace engine
