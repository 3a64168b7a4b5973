#pragma once
// FollowCamera: a camera object that trails its target from behind and above and looks at it,
// in late update (after everything has moved). No target: it stays where it is.
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace engine {

template <class T> class Binder;

class FollowCamera : public Script {
public:
    float distance = 4.0f;   // behind the target, along its facing on the ground
    float height = 2.2f;     // above the target's origin
    float lookHeight = 1.2f; // the point looked at, above the target's origin
    float damping = 8.0f;    // how fast it catches up (per second); 0 places it exactly

    void setTarget(SceneObject* target);
    SceneObject* target() const { return target_.get(); }
    // What the camera trails: the target, or, while the target is hidden, the first shown sibling that
    // walks (an outfit variant shown in its place by a change of clothes).
    SceneObject* followed() const;
    // Puts the camera at its trailing place at once (after a teleport or a cut).
    void snap();

    void onLateUpdate() override;

    static void bind(Binder<FollowCamera>& b);

private:
    Vec3 wanted() const;
    Ref<SceneObject> target_;
};

} // namespace engine
