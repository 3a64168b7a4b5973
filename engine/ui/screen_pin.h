#pragma once
// Screen pins: a world object that the screen points the way to while it is active in the
// hierarchy (the current task's marker): an icon over it when it is in view, or, when it is off
// screen or behind the camera, an icon at the screen's edge with an arrow towards it. This file
// places pins on a view; the players draw them.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/media/camera.h"

namespace engine {

template <class T> class Binder;

class ScreenPin : public Component {
public:
    glm::vec4 colour{1.0f, 0.8f, 0.1f, 1.0f};
    float height = 2.6f; // above the object's origin: the point the icon marks
    static void bind(Binder<ScreenPin>& b);
};

// The eye a view is seen from: it looks along its +z, through its lens.
struct PinEye {
    Vec3 position{0.0f};
    Quat rotation = kIdentityRotation;
    Lens lens;
};

// Where a pin goes on a view of `size` pixels (y down).
struct PinPlacement {
    glm::vec2 at{0.0f};           // the icon's centre
    bool inView = false;          // on screen, in front of the eye: the icon is over the point itself
    glm::vec2 toward{0.0f, 1.0f}; // off screen: the unit direction on the screen from `at` towards the point
    float distance = 0.0f;        // from the eye, world units
};

// `roomMin` and `roomMax` bound where icons may go (the view less its margins and the HUD's top bar):
// a point that projects outside that room is shown at its edge.
PinPlacement placePin(const Vec3& point, const PinEye& eye, glm::vec2 size, glm::vec2 roomMin,
                      glm::vec2 roomMax);

} // namespace engine
