#pragma once
// The touch-control rig: a panel is an object carrying a Joystick (and its buttons). A controller
// reads its joystick only while the joystick's object is active in the hierarchy, the joystick
// is enabled and none of the panels that block it (a result or pause panel over the play screen)
// is open; otherwise it reads no input. Tests and the headless runner set the stick directly;
// the desktop player maps keys and the mouse onto every live joystick.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

template <class T> class Binder;
class SceneObject;
class World;

class Joystick : public Component {
public:
    // Panels that take the stick away while any of them is active in the hierarchy.
    std::vector<Ref<SceneObject>> blockedBy;

    // x: right, y: forward; each in -1..1. Zero while the panel is not live.
    glm::vec2 value() const;
    // Held until released; longer than 1 it is cut back to length 1.
    void set(glm::vec2 stick);
    void release() { stick_ = glm::vec2{0.0f}; }
    // True while the panel can take input (its object active in the hierarchy, the joystick enabled,
    // no blocking panel open).
    bool live() const;
    // The stick as last set, live or not (for the inspector).
    glm::vec2 held() const { return stick_; }

    static void bind(Binder<Joystick>& b);

private:
    glm::vec2 stick_{0.0f};
};

// Every live joystick of the loaded scene and the persistent root, in scene order.
std::vector<Joystick*> liveJoysticks(World& world);

} // namespace engine
