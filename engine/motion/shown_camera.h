#pragma once
// Which camera the 3D view is seen through, and where a world point shows on it. A camera is an
// active object that carries a Camera (its lens), a FollowCamera, or that a vehicle names as its
// camera. When several are on: the vehicle's camera first, then any other camera (the director's
// cut-scene camera), then the follow camera; the first in scene order among equals. Objects without
// a Camera use the default lens. The players draw through it; the runner's `.screenPosition` asks it.
#include <optional>

#include <glm/vec2.hpp>

#include "engine/core/math.h"

namespace engine {

class SceneObject;
class World;

// The chosen camera's object, or none when no camera is on.
const SceneObject* shownCamera(World& world);

// Where `point` shows on a view of `viewSize` pixels seen through `camera`: (x, y) from the top
// left; none when it lies behind the camera (or nearer than its near clip).
std::optional<glm::vec2> viewPoint(const SceneObject& camera, const Vec3& point, glm::vec2 viewSize);

} // namespace engine
