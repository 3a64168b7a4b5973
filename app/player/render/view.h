#pragma once
// From the engine's left-handed world (x right, y up, z forward) to OpenGL's clip space. The view
// matrix keeps the camera's own left-handed axes (it looks along its +z); the projection maps that
// +z onto OpenGL's depth range, which is where the flip of z happens.
#include "engine/core/math.h"

namespace player {

struct CameraView {
    engine::Vec3 position{0.0f};
    engine::Quat rotation = engine::kIdentityRotation;
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 1000.0f;
};

engine::Mat4 viewMatrix(const CameraView& camera);
engine::Mat4 projectionMatrix(const CameraView& camera, float aspect);

} // namespace player
