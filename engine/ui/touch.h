#pragma once
// The touch-control rig: a panel is an object carrying a Joystick (and its buttons). A controller
// reads its joystick only while the joystick's object is active in the hierarchy. Tests and the
// headless runner set the stick directly; the desktop player maps keys and the mouse onto it.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Joystick : public Component {
public:
    // x: right, y: forward; each in -1..1.
    glm::vec2 value() const;
    void set(glm::vec2 stick);
    void release() { stick_ = glm::vec2{0.0f}; }
    // True while the panel can take input (its object active in the hierarchy).
    bool live() const;

private:
    glm::vec2 stick_{0.0f};
};

} // namespace engine
