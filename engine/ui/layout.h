#pragma once
// Where UI objects land on a view of any size, and what a touch at a point reaches. Both players
// draw from this layout and take touches through its hit test; the headless runner's `tap` and
// `.screenRect` use the same functions. Drawing is not done here.
//
// Rects are authored in pixels of a 1280x720 reference screen, y up. Each rect has two anchors on
// its parent's rect (anchorMin, anchorMax: 0..1 on each axis): equal anchors pin the rect to a
// point, different ones stretch it with the parent. `size` is added to the anchors' span, and
// `position` moves the rect's pivot from the anchors' pivot point. One scale (`uiScale`) turns
// reference pixels into view pixels. A rect flagged `safeArea` is laid out within the view's safe
// area instead of its whole parent. On top of its rect, a UI object's transform moves it (local
// position x, y in reference pixels) and turns it about its pivot (local rotation about z,
// counter-clockwise as seen for a positive angle); its children move and turn with it.
#include <array>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ref.h"

namespace engine {

class Button;
class Joystick;
class SceneObject;
class World;

inline constexpr glm::vec2 kReferenceScreen{1280.0f, 720.0f};

// What a notch, rounded corners or a home bar may hide: pixels in from each edge of the view.
struct SafeInsets {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

struct UiView {
    glm::vec2 size = kReferenceScreen; // pixels
    SafeInsets safe;
};

// Reference pixels to view pixels: the reference screen's short side fits the view's short side,
// as long as 760 reference pixels (the widest centred panel) still fit across; so portrait phones
// keep the landscape text size and nothing centred runs off the sides.
float uiScale(glm::vec2 view);

// An upright rect in view pixels, y down.
struct PixelRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 centre() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

// Where a UI object is on the view: `rect` in its own upright frame, carried onto the view by a turn
// of `angle` radians (counter-clockwise as seen) and then a shift. With no turn anywhere up its
// parents, the frame is the view itself.
struct UiPlacement {
    PixelRect rect;
    float angle = 0.0f;
    glm::vec2 shift{0.0f};

    glm::vec2 toView(glm::vec2 p) const;
    glm::vec2 fromView(glm::vec2 v) const;
    glm::vec2 centre() const { return toView(rect.centre()); }
    // Clockwise on the screen from the top left corner, in view pixels.
    std::array<glm::vec2, 4> corners() const;
    // The upright rect around the corners (the rect itself when nothing turns).
    PixelRect bounds() const;
    bool contains(glm::vec2 v) const { return rect.contains(fromView(v)); }
};

// A joystick drawn on the screen: a circle where a touch takes hold of it.
struct UiStick {
    Ref<Joystick> joystick;
    glm::vec2 centre{0.0f};
    float radius = 0.0f;
    // A touch this far from the centre (in radii) still takes hold of it.
    static constexpr float kReach = 1.3f;
};

// One UI object as it is drawn, in drawing order.
struct UiItem {
    SceneObject* object = nullptr; // valid until the scene changes; the players use it while drawing
    UiPlacement place;
    int parent = -1;     // the item it is drawn within; -1 for a canvas
    Ref<Button> button;  // its button, when that is pressable
    bool blocks = false; // drawn so that it takes a touch on it: a button (pressable or not), a shown image
    std::optional<UiStick> stick; // its live joystick
};

struct UiLayout {
    UiView view;
    float scale = 1.0f;
    std::vector<UiItem> items;
    // The item of an object that is drawn; null when it is not.
    const UiItem* find(const SceneObject& object) const;
};

// Every active canvas of the loaded scene and the persistent root, lower `order` first (scene order
// among equals), each drawn whole before the next: a parent before its children, children in order.
UiLayout layoutScreen(World& world, const UiView& view);

// What a touch at `point` reaches: the topmost item under it that takes touches. `stick` tells
// whether the touch took hold of the item's stick rather than its rect.
struct UiHit {
    const UiItem* item = nullptr;
    bool stick = false;
    // The pressable button it reaches; none when what is on top is not one.
    Button* button() const;
};
UiHit hitTest(const UiLayout& layout, glm::vec2 point);

// Where one UI object is, active or not, laid out through its parents up to the canvas at its root;
// none when no canvas is above it (a world object).
std::optional<UiPlacement> placeUiObject(const SceneObject& object, const UiView& view);

} // namespace engine
