#pragma once
// Camera: marks an object as a viewpoint of the 3D view and holds its lens. The object's world
// placement is the eye (it looks along its +z). Which camera is shown when several objects with a
// camera are active is engine/motion/shown_camera.h's choice (the vehicle's camera first, then any
// other, then the follow camera); switching cameras is switching their objects on and off.
#include "engine/core/component.h"

namespace engine {

template <class T> class Binder;

class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 1000.0f;

    static void bind(Binder<Camera>& b);
};

} // namespace engine
