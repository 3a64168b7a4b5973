#pragma once
// Shape: what the desktop player draws for an object: a box, sphere, capsule or plane of a size and
// a colour, in the object's local space. Scene files name the kind as text ("box", "sphere",
// "capsule", "plane").
#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T> class Binder;

enum class ShapeKind { Box, Sphere, Capsule, Plane };

std::string_view shapeKindName(ShapeKind kind);
std::optional<ShapeKind> shapeKindFromName(std::string_view name);

class Shape : public Component {
public:
    ShapeKind kind = ShapeKind::Box;
    Vec3 size{1.0f};
    glm::vec4 colour{0.8f, 0.8f, 0.8f, 1.0f};

    static void bind(Binder<Shape>& b);
};

} // namespace engine
