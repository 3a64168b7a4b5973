#pragma once
// Screen pins: a world object that the screen points the way to while it is active in the
// hierarchy (the current task's marker): an icon over it when it is in view, or, when it is off
// screen or behind the camera, an icon at the screen's edge with an arrow towards it. While a wall
// stands between the body and the object, the icon marks the next corner of the way there instead
// (its PathGuide's); people in the way do not move it, only the trail steps round them. Under the icon, how far the body is from what it marks: the edge of the
// object's footprint, or that corner; near the object, the icon comes down to just over the ring. This file
// places pins on a view; the players draw them and the runner's `.pin` reads the same placement.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/media/camera.h"
#include "engine/ui/layout.h"

namespace engine {

template <class T> class Binder;
class PathGuide;

class ScreenPin : public Component {
public:
    glm::vec4 colour{1.0f, 0.8f, 0.1f, 1.0f};
    float height = 2.6f;    // above the object's origin: the point the icon marks from afar
    float lowHeight = 0.8f; // the same once the body is near: just over the ring
    float lowWithin = 4.0f; // metres from the footprint's edge at which the icon starts to come down
    float footprint = 0.0f; // the radius on the ground (times the object's x scale) where it is reached
    Ref<PathGuide> route;   // the way to it, when a guide leads there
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

// A pin as the players draw it.
struct ShownPin {
    PinPlacement place;
    Vec3 point{0.0f};          // the world point the icon marks
    bool atCorner = false;     // the point is the way's next corner, not the object
    float iconRadius = 16.0f;  // pixels
    std::optional<int> metres; // from the body to the footprint's edge (none once inside), or to the corner
};

// How `pin` is drawn on the view that `layout` was laid out for: none while no pin is drawn (it is
// off or its object inactive, no stick is live, or the camera shown trails neither the body nor the
// car: a cut scene). The icon keeps below the HUD's top bar and clear of the minimap and of the
// labels drawn with a backing (the objective line).
std::optional<ShownPin> shownPin(const ScreenPin& pin, World& world, const UiLayout& layout);

// The horizontal distance from `from` to the edge of the footprint of `pin` (0 inside it).
float distanceToFootprint(const ScreenPin& pin, const Vec3& from);

} // namespace engine
