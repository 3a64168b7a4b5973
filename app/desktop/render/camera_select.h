#pragma once
// Which camera the 3D view is seen through: among the active objects with an enabled Camera, the
// vehicle's camera first, then any other camera (the director's cut-scene camera), then the follow
// camera; the first in scene order among equals.
#include <optional>

#include "app/desktop/render/view.h"

namespace engine {
class World;
class SceneObject;
} // namespace engine

namespace desktop {

// Higher is shown first: 3 the vehicle's camera, 2 any other, 1 the follow camera.
int cameraRank(const engine::SceneObject& object);
// The chosen camera's view, or none when no camera is on.
std::optional<CameraView> activeCamera(engine::World& world, const engine::SceneObject** chosen = nullptr);

} // namespace desktop
