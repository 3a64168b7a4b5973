// The stand-in for the body a follow camera follows.
#include "engine/motion/camera_subject.h"

#include "engine/core/object.h"
#include "engine/motion/follow_camera.h"

namespace engine {

void CameraSubject::onLateUpdate() {
    const FollowCamera* follow = camera.get();
    const SceneObject* body = follow ? follow->followed() : nullptr;
    if (body && body->activeInHierarchy()) object().setPosition(body->position());
}

} // namespace engine
