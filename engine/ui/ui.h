#pragma once
// The screen-space user interface: canvases, rects, images, texts and buttons. A button press runs
// its bindings only while the button is pressable: its object active in the hierarchy, its button
// enabled, and its image (if it has one) enabled.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/scene/button_binding.h"

namespace engine {
template <class T> class Binder;
}

namespace engine {

// The root of a screen-space UI tree.
class Canvas : public Component {
public:
    int order = 0; // canvases with a higher order draw over lower ones
    static void bind(Binder<Canvas>& b);
};

// Where a UI object sits on its parent's rect (engine/ui/layout.h has the whole rule): two anchors
// (0..1 of the parent on each axis; equal anchors pin a point, different ones stretch), a pivot
// (0..1 of its own rect), the pivot's offset from its anchor point and the size beyond the anchors'
// span, both in pixels of a 1280x720 reference screen. `safeArea` lays it out within the view's
// safe area instead of its whole parent. A `handed` rect (a thumb's control) changes sides for a
// left-handed player: its anchors, pivot and offset mirrored across its parent.
class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f, 100.0f};
    bool safeArea = false;
    bool handed = false;
    // Pins both anchors to one point.
    void setAnchor(glm::vec2 at) { anchorMin = anchorMax = at; }
    static void bind(Binder<RectTransform>& b);
};

class Image : public Component {
public:
    glm::vec4 colour{1.0f};
    float fillAmount() const { return fill_; }
    // Kept within 0..1.
    void setFillAmount(float amount);
    static void bind(Binder<Image>& b);

private:
    float fill_ = 1.0f;
};

// A label. `text` is UTF-8; a label typed one UTF-16 code unit at a time may end in half a
// character for a moment (see engine/ui/text_units.h); `shownText` is what is drawn and printed.
class Text : public Component {
public:
    std::string text;
    std::string shownText() const;
    glm::vec4 colour{1.0f};
    float fontSize = 24.0f;
    // A panel drawn behind the shown text, fitted round it, so that it reads over bright scenery;
    // none while its alpha is 0.
    glm::vec4 backing{0.0f};
    static void bind(Binder<Text>& b);
};

// A padlock drawn by the UI itself, centred on its rect and half as tall as the rect's smaller side:
// what a locked level or item shows.
class LockIcon : public Component {
public:
    glm::vec4 colour{1.0f};
    static void bind(Binder<LockIcon>& b);
};

class Button : public Component {
public:
    std::vector<ButtonBinding> onClick;
    // Panels that take the button away while any of them is active in the hierarchy: it is neither
    // drawn nor pressed, as a play screen's button under a dialog beside it.
    std::vector<Ref<SceneObject>> blockedBy;
    std::string label;
    float labelSize = 30.0f; // reference pixels, like a Text's font size
    bool flat = false; // drawn as its image alone, not standing off the screen (a locked tile's padlock)

    bool pressable() const;
    bool blocked() const; // one of `blockedBy` is open
    // Runs the bindings in order when pressable; returns whether it was.
    bool press();
    static void bind(Binder<Button>& b);
};

} // namespace engine
