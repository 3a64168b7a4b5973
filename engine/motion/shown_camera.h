#pragma once
// Which camera the 3D view is seen through, and where a world point shows on it. A camera is an
// active object that carries a Camera (its lens), a FollowCamera, or that a vehicle names as its
// camera. When several are on: the vehicle's camera first, then any other camera (the director's
// cut-scene camera), then the follow camera; the first in scene order among equals. Objects without
// a Camera use the default lens. The players draw through it and turn it; the runner's
// `.screenPosition` and `drag` use it too.
#include <optional>

#include <glm/vec2.hpp>

#include "engine/core/math.h"

namespace engine {

class SceneObject;
class World;

// The chosen camera's object, or none when no camera is on.
const SceneObject* shownCamera(World& world);

// What `camera` trails for the player: the body behind the follow camera, or the car whose camera
// it is while it is driven; none for a cut scene's fixed camera. While the shown camera trails
// nothing, the player's stick moves nothing on screen.
const SceneObject* trailedBody(World& world, const SceneObject& camera);

// Turns the shown camera as the player does: by a drag over the view (fractions of its width and
// height) and by `yawDegrees` (the turn keys). The follow camera orbits; a driving car's camera
// looks about. The player's camera sensitivity scales both and the inverted camera setting turns a
// drag's tilt round. False when the shown camera turns for neither (a cut-scene camera, or none).
bool turnShownCamera(World& world, glm::vec2 dragFraction, float yawDegrees = 0.0f);

// Where `point` shows on a view of `viewSize` pixels seen through `camera`: (x, y) from the top
// left; none when it lies behind the camera (or nearer than its near clip).
std::optional<glm::vec2> viewPoint(const SceneObject& camera, const Vec3& point, glm::vec2 viewSize);

// The fraction of a view of `aspect` (width / height) seen through `camera` that `object` covers as
// drawn, 0..1: the rectangle round the boxes of its shown models and of those below it.
float viewCover(const SceneObject& camera, const SceneObject& object, float aspect);

} // namespace engine
