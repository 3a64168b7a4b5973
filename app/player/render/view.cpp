#include "app/player/render/view.h"

#include <glm/gtc/matrix_transform.hpp>

namespace player {

engine::Mat4 viewMatrix(const CameraView& camera) {
    // The inverse of the camera's placement (rotation, then position); scale plays no part.
    const engine::Mat4 inverseRotation = glm::mat4_cast(glm::conjugate(camera.rotation));
    return glm::translate(inverseRotation, -camera.position);
}

} // namespace player
