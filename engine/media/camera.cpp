#include "engine/media/camera.h"

#include "engine/scene/binder.h"

namespace engine {

void Camera::bind(Binder<Camera>& b) {
    b.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip);
}

} // namespace engine
