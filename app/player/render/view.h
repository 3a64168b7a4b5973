#pragma once
// From the engine's left-handed world (x right, y up, z forward) to OpenGL's clip space. The view
// matrix keeps the camera's own left-handed axes (it looks along its +z); the projection is the
// lens's (engine/media/camera.h), which maps that +z onto OpenGL's depth range, where z flips.
#include "engine/core/math.h"
#include "engine/media/camera.h"

namespace player {

struct CameraView {
    engine::Vec3 position{0.0f};
    engine::Quat rotation = engine::kIdentityRotation;
    engine::Lens lens;
};

engine::Mat4 viewMatrix(const CameraView& camera);

} // namespace player
