#pragma once
// Which camera the 3D view is seen through. A camera is an active object that carries a Camera (its
// lens), a FollowCamera, or that a vehicle names as its camera. When several are on: the vehicle's
// camera first, then any other camera (the director's cut-scene camera), then the follow camera;
// the first in scene order among equals. Objects without a Camera use the default lens.
#include <optional>

#include "app/player/render/view.h"

namespace engine {
class World;
class SceneObject;
} // namespace engine

namespace player {

// The chosen camera's view, or none when no camera is on.
std::optional<CameraView> activeCamera(engine::World& world, const engine::SceneObject** chosen = nullptr);

} // namespace player
