// Scene-file settings of the UI classes. The scene loader itself reads every component's "enabled";
// everything else is here.
#include "engine/core/world.h"
#include "engine/motion/path_guide.h"
#include "engine/motion/vehicle.h"
#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"
#include "engine/ui/minimap.h"
#include "engine/ui/screen_pin.h"
#include "engine/ui/ui.h"

namespace engine {

void Canvas::bind(Binder<Canvas>& b) {
    // Canvases are laid out in ascending order with a stable sort, so a higher one is drawn later
    // and wins the hit test; equal ones keep scene order.
    b.field("order", &Canvas::order);
}

// Reading "anchor" gives only anchorMin, so for a stretched rect it tells one corner and not the
// span. "handed" leaves these stored values alone: the mirroring happens at layout for a
// left-handed player, where anchors 0.1 to 0.3 across become 0.7 to 0.9 and position.x changes
// sign.
void RectTransform::bind(Binder<RectTransform>& b) {
    // "anchor" is the short form for a rect pinned to one point of its parent.
    b.property<glm::vec2>(
         "anchor", [](const RectTransform& r) { return r.anchorMin; },
         [](RectTransform& r, const glm::vec2& at) { r.setAnchor(at); })
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("position", &RectTransform::position)
        .field("size", &RectTransform::size)
        .field("safeArea", &RectTransform::safeArea)
        .field("handed", &RectTransform::handed);
}

void Image::bind(Binder<Image>& b) {
    // An image without a button lets touches through when its colour's alpha or its fill is 0, so
    // both settings affect input as well as drawing.
    b.field("colour", &Image::colour)
        .property<float>(
            "fill", [](const Image& i) { return i.fillAmount(); },
            [](Image& i, const float& f) { i.setFillAmount(f); });
}

void Text::bind(Binder<Text>& b) {
    // The two sides use different members: a write sets the text field, a read asks shownText(),
    // so don't count on reading back the string just written.
    b.property<std::string>(
         "text", [](const Text& t) { return t.shownText(); },
         [](Text& t, const std::string& s) { t.text = s; })
        .field("colour", &Text::colour)
        .field("fontSize", &Text::fontSize)
        .field("backing", &Text::backing);
}

void LockIcon::bind(Binder<LockIcon>& b) {
    b.field("colour", &LockIcon::colour);
}

// The layout leaves out a button, together with its children, while blocked() holds; one that is
// merely not pressable stays and still stops touches from reaching what lies behind it.
void Button::bind(Binder<Button>& b) {
    b.field("onClick", &Button::onClick)
        .field("label", &Button::label)
        .field("labelSize", &Button::labelSize)
        .field("blockedBy", &Button::blockedBy)
        .field("flat", &Button::flat);
}

void MinimapMarker::bind(Binder<MinimapMarker>& b) {
    // Markers start hidden, so one that should be on the map from the start needs "shown" set to
    // true; its component must also be enabled and its object active.
    b.field("colour", &MinimapMarker::colour)
        .property<bool>(
            "shown", [](const MinimapMarker& m) { return m.shown(); },
            [](MinimapMarker& m, const bool& on) { on ? m.show() : m.hide(); });
}

void MapDisplay::bind(Binder<MapDisplay>& b) {
    // Map places are divided by the range (at 60, something 30 units to the right lands at x 0.5),
    // so zero must not get in. The negated test also turns away NaN, and the throw comes before
    // the assignment, so the old value stays.
    auto positive = [](float& to, float r) {
        if (!(r > 0.0f)) throw SceneLoadError("range must be above 0");
        to = r;
    };
    // The check is captured by value, so the setters hold no reference to a local of bind.
    b.property<float>(
         "range", [](const MapDisplay& m) { return m.range; },
         [positive](MapDisplay& m, const float& r) { positive(m.range, r); })
        .property<float>(
            "driveRange", [](const MapDisplay& m) { return m.driveRange; },
            [positive](MapDisplay& m, const float& r) { positive(m.driveRange, r); })
        .field("centre", &MapDisplay::centre)
        .field("vehicle", &MapDisplay::vehicle)
        .field("town", &MapDisplay::town)
        .field("route", &MapDisplay::route);
}

void ScreenPin::bind(Binder<ScreenPin>& b) {
    b.field("colour", &ScreenPin::colour)
        .field("height", &ScreenPin::height)
        .field("lowHeight", &ScreenPin::lowHeight)
        .field("lowWithin", &ScreenPin::lowWithin)
        .field("footprint", &ScreenPin::footprint)
        .field("route", &ScreenPin::route);
}

// Each class bound above has its line here. The string is separate from the C++ name, so renaming
// a class does not change it.
void registerUiClasses(Registry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<RectTransform>("RectTransform");
    registry.add<Image>("Image");
    registry.add<Text>("Text");
    registry.add<Button>("Button");
    registry.add<LockIcon>("LockIcon");
    registry.add<MinimapMarker>("MinimapMarker");
    registry.add<MapDisplay>("MapDisplay");
    registry.add<ScreenPin>("ScreenPin");
}

} // namespace engine
