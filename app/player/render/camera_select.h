#pragma once
// The view of the camera the 3D view is seen through (engine::shownCamera chooses it); objects
// without a Camera use the default lens.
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
