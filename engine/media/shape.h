#pragma once
// Shape: what the desktop player draws for an object: a box, sphere, capsule or plane of a size and
// a colour, in the object's local space.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class ShapeKind { Box, Sphere, Capsule, Plane };

class Shape : public Component {
public:
    ShapeKind kind = ShapeKind::Box;
    Vec3 size{1.0f};
    glm::vec4 colour{0.8f, 0.8f, 0.8f, 1.0f};
};

} // namespace engine
