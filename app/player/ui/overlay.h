#pragma once
// The game's UI over the 3D view: every active canvas (lowest order first) with its images (fill
// amounts shown), texts, buttons, touch joysticks (while they steer what the view follows) and the minimap,
// put on the 2D batcher's draw list. Between frames it turns the player's input into button presses (only
// pressable buttons, through Button::press, when nothing drawn over them is under the pointer) and joystick
// values (a pointer drag on the stick, or the direction keys on the live stick). Each finger on a touch
// screen presses and drags on its own, so one thumb can hold the stick while the other presses a button.
#include <string>
#include <utility>
#include <vector>

#include "app/player/input.h"
#include "app/player/ui/draw_list.h"
#include "engine/core/ref.h"
#include "engine/input/joystick.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui.h"

namespace engine {
class World;
class SceneObject;
class MapDisplay;
} // namespace engine

namespace player {

class Overlay {
public:
    // Draws the canvases and records the pressable rects and sticks for the next `handle`.
    void draw(engine::World& world, glm::vec2 screen, DrawList& list);
    // Between frames. `blocked` (a full-screen ad, the inspector's window under the pointer) lets
    // nothing through but releases a held stick.
    void handle(const InputState& input, bool blocked);
    // How far, in pixels, contacts that went down on free screen (nothing that takes a touch under
    // them) dragged in the last `handle`: a drag that turns the view.
    glm::vec2 lookDrag() const { return lookDrag_; }

    // What the last `draw` showed, for tests and the player's scripted input.
    struct Target {
        engine::Ref<engine::Button> button;
        engine::PixelRect rect;
        long since; // frame count at which it became pressable on screen
    };
    const std::vector<Target>& targets() const { return targets_; }
    // The touch sticks it drew.
    const std::vector<const engine::Joystick*>& sticks() const { return sticks_; }
    // The button that space / Enter presses: the only pressable one on screen, else the one that
    // became pressable after every other; none when that is not clear.
    engine::Button* actionButton() const;

    // On the desktop the button that space / Enter presses wears the key's name; a touch screen names no
    // keys.
    void setTouchScreen(bool touch) { touchScreen_ = touch; }

    // What a notch or rounded corners hide, in pixels from each edge; the platform tells it.
    void setSafeArea(const engine::SafeInsets& insets) { safe_ = insets; }
    // The UI as last drawn, for the next `handle`.
    const engine::UiLayout& layout() const { return layout_; }

private:
    struct Node {
        DrawList* list;
        float scale;
        bool sticks; // the touch sticks are drawn
    };
    void drawItem(const Node& n, const engine::UiItem& item);
    void drawKeyChip(const Node& n);
    // The screen pins of the world (engine/ui/screen_pin.h) as the active camera sees them.
    void drawPins(const Node& n, engine::World& world);
    void drawMinimap(const Node& n, engine::World& world, const engine::MapDisplay& map,
                     const engine::PixelRect& rect);
    void drawText(const Node& n, const std::string& text, glm::vec4 colour, float size,
                  const engine::UiPlacement& place, glm::vec4 backing);
    long sinceOf(const engine::Button* button) const;
    const engine::UiStick* stickOf(const engine::Joystick* joystick) const;

    engine::UiLayout layout_;
    engine::SafeInsets safe_;
    std::vector<Target> targets_;
    std::vector<Target> previous_;
    std::vector<const engine::Joystick*> sticks_;
    struct Contact {
        long id; // -1 the mouse, else a finger
        glm::vec2 at;
        bool pressed;
        bool down;
    };
    struct Grab {
        long contact;
        engine::Ref<engine::Joystick> joystick;
    };
    std::vector<Contact> contacts_;
    std::vector<Grab> grabs_;
    struct Look {
        long contact;
        glm::vec2 at;
    };
    std::vector<Look> looks_;
    glm::vec2 lookDrag_{0.0f};
    engine::Ref<engine::Joystick> keyed_;
    glm::vec2 pointer_{0.0f};
    long frame_ = 0;
    bool touchScreen_ = false;
};

} // namespace player
