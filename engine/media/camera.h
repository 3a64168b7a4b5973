#pragma once
// Camera: marks an object as a viewpoint of the 3D view and holds its lens. The object's world
// placement is the eye (it looks along its +z). Which camera is shown when several objects with a
// camera are active is engine/motion/shown_camera.h's choice (the vehicle's camera first, then any
// other, then the follow camera); switching cameras is switching their objects on and off.
// Also the one projection of a lens onto a view, which the drawing, the screen pins and the runner's
// screen positions all use, so that they agree on every shape of screen.
#include <optional>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T> class Binder;

// A lens as a view uses it; the field of view is vertical, in degrees.
struct Lens {
    float fieldOfView = 60.0f;
    float nearClip = 0.1f;
    float farClip = 1000.0f;
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 1000.0f;

    // Its lens, kept in sane bounds (a field of view of 1 to 179 degrees, a near clip above zero).
    Lens lens() const;

    static void bind(Binder<Camera>& b);
};

// The lens of a camera object: its Camera's, or the default lens when it carries none.
Lens lensOf(const SceneObject& camera);

// The vertical field of view a view of `aspect` (width / height) is drawn with: the lens's own,
// widened on a narrow view (a phone held upright) so that the view still spans at least
// kLeastAcross degrees from side to side, but never beyond kMostUpright degrees from top to bottom.
inline constexpr float kLeastAcross = 60.0f;
inline constexpr float kMostUpright = 100.0f;
float shownFieldOfView(const Lens& lens, float aspect);

// From the eye's own axes (it looks along +z, left-handed) to OpenGL's clip space.
Mat4 lensProjection(const Lens& lens, float aspect);

// Where `eyePoint` (in the eye's axes) shows on a view of `viewSize` pixels: (x, y) from the top
// left; none when it lies nearer than the near clip or behind the eye.
std::optional<glm::vec2> lensPoint(const Lens& lens, const Vec3& eyePoint, glm::vec2 viewSize);

// The part of a view of `aspect` that a box covers: the rectangle round its outline, in fractions of
// the view's width and height from the top left, clipped to the view. `eyeFromBox` takes the box's
// own space to the eye's axes; `lo` and `hi` are its corners there. None when none of it is in view.
struct ViewRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    float area() const { return (max.x - min.x) * (max.y - min.y); }
};
std::optional<ViewRect> lensBox(const Lens& lens, float aspect, const Mat4& eyeFromBox, const Vec3& lo,
                                const Vec3& hi);

} // namespace engine
