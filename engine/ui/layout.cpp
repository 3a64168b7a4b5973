// The UI layout. Sections: scale, placements, one object's rect, the screen's items, the hit test.
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/services/settings.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

// The widest centred content, in reference pixels, that must fit across a narrow (portrait) view.
constexpr float kNarrowestContent = 760.0f;
// A joystick's object larger than this (reference pixels) is a whole panel: its stick then sits in
// the panel's lower-left corner.
constexpr float kStickAreaLimit = 400.0f;
constexpr float kPanelStickRadius = 90.0f;

// Turns p counter-clockwise as seen on a y-down view.
glm::vec2 turn(glm::vec2 p, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {p.x * c + p.y * s, -p.x * s + p.y * c};
}

} // namespace

// ---- scale ---------------------------------------------------------------------------------------

float uiScale(glm::vec2 view) {
    const float shortSide = std::min(view.x, view.y);
    const float referenceShort = std::min(kReferenceScreen.x, kReferenceScreen.y);
    return std::max(0.0f, std::min(shortSide / referenceShort, view.x / kNarrowestContent));
}

// ---- placements ----------------------------------------------------------------------------------

glm::vec2 UiPlacement::toView(glm::vec2 p) const {
    return angle == 0.0f ? p + shift : turn(p, angle) + shift;
}

glm::vec2 UiPlacement::fromView(glm::vec2 v) const {
    return angle == 0.0f ? v - shift : turn(v - shift, -angle);
}

std::array<glm::vec2, 4> UiPlacement::corners() const {
    return {toView(rect.min), toView({rect.max.x, rect.min.y}), toView(rect.max),
            toView({rect.min.x, rect.max.y})};
}

PixelRect UiPlacement::bounds() const {
    const auto c = corners();
    PixelRect b{c[0], c[0]};
    for (const glm::vec2& p : c) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

// ---- one object's rect ---------------------------------------------------------------------------

namespace {

// The view's safe area as an upright rect in the parent's frame.
PixelRect safeAreaIn(const UiPlacement& parent, const UiView& view) {
    const PixelRect safe{{view.safe.left, view.safe.top},
                         {view.size.x - view.safe.right, view.size.y - view.safe.bottom}};
    const UiPlacement back{safe, -parent.angle, parent.fromView({0.0f, 0.0f})};
    return back.bounds();
}

// A rect as it is laid out: the authored one, or its mirror image for a left-handed player.
struct RectAnchors {
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    bool safeArea;
};

UiPlacement placeRect(const UiPlacement& parent, const SceneObject& object, const UiView& view, float scale,
                      const RectAnchors& anchors) {
    const RectAnchors* rt = &anchors;
    PixelRect area = parent.rect;
    if (rt->safeArea) {
        const PixelRect safe = safeAreaIn(parent, view);
        area = {glm::max(area.min, safe.min), glm::min(area.max, safe.max)};
        area.max = glm::max(area.max, area.min);
    }
    // Authored y up from the parent's lower edge; the view's y runs down.
    const glm::vec2 span = area.size();
    auto at = [&](glm::vec2 f) { return glm::vec2{area.min.x + f.x * span.x, area.max.y - f.y * span.y}; };
    const glm::vec2 low = at(rt->anchorMin), high = at(rt->anchorMax);
    const glm::vec2 size = glm::max(glm::abs(high - low) + rt->size * scale, glm::vec2{0.0f});
    const glm::vec2 pivotAnchor{low.x + (high.x - low.x) * rt->pivot.x,
                                low.y + (high.y - low.y) * rt->pivot.y};
    // The transform's local position moves it on top of its rect (a tween shaking a button).
    const Vec3 local = object.localPosition();
    const glm::vec2 pivot =
        pivotAnchor + glm::vec2{rt->position.x + local.x, -(rt->position.y + local.y)} * scale;
    const glm::vec2 min{pivot.x - size.x * rt->pivot.x, pivot.y - size.y * (1.0f - rt->pivot.y)};

    UiPlacement out{{min, min + size}, parent.angle, parent.shift};
    // Its own turn about the pivot: the angle of its local x axis within the screen's plane.
    const Vec3 x = object.localRotation() * Vec3{1.0f, 0.0f, 0.0f};
    const float own = (std::abs(x.x) + std::abs(x.y) > 1e-6f) ? std::atan2(x.y, x.x) : 0.0f;
    if (own != 0.0f) {
        out.angle = parent.angle + own;
        // p in the own frame lands on parent.toView(pivot + turn(p - pivot, own)).
        out.shift = parent.toView(pivot - turn(pivot, own));
    }
    return out;
}

// The placement of an object within its parent's; a canvas at the root covers the whole view.
UiPlacement placeWithin(const UiPlacement& parent, const SceneObject& object, const UiView& view,
                        float scale) {
    const auto* rt = object.get<RectTransform>();
    if (!rt) return parent; // an object without a rect fills its parent
    RectAnchors anchors{rt->anchorMin, rt->anchorMax, rt->pivot, rt->position, rt->size, rt->safeArea};
    if (rt->handed && object.world().settings().leftHanded()) {
        // The other thumb's side: mirrored across the parent.
        anchors.anchorMin.x = 1.0f - rt->anchorMax.x;
        anchors.anchorMax.x = 1.0f - rt->anchorMin.x;
        anchors.pivot.x = 1.0f - rt->pivot.x;
        anchors.position.x = -rt->position.x;
    }
    return placeRect(parent, object, view, scale, anchors);
}

UiPlacement wholeView(const UiView& view) {
    return {{{0.0f, 0.0f}, view.size}, 0.0f, {0.0f, 0.0f}};
}

bool isCanvasRoot(const SceneObject& o) {
    if (!o.get<Canvas>()) return false;
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        if (p->get<Canvas>()) return false; // drawn with the canvas above it
    return true;
}

} // namespace

std::optional<UiPlacement> placeUiObject(const SceneObject& object, const UiView& view) {
    std::vector<const SceneObject*> chain;
    const SceneObject* o = &object;
    for (; o && !isCanvasRoot(*o); o = o->parent()) chain.push_back(o);
    if (!o) return std::nullopt;
    const float scale = uiScale(view.size);
    UiPlacement place = wholeView(view);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) place = placeWithin(place, **it, view, scale);
    return place;
}

// ---- the screen's items --------------------------------------------------------------------------

namespace {

void collectCanvases(SceneObject& o, std::vector<SceneObject*>& out) {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    if (isCanvasRoot(o)) {
        out.push_back(&o);
        return;
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) collectCanvases(o.child(i), out);
}

void addItem(UiLayout& layout, SceneObject& object, const UiPlacement& parent, int parentIndex, bool canvas) {
    if (!object.activeInHierarchy() || object.destroyed()) return;
    UiItem item;
    item.object = &object;
    item.place = canvas ? parent : placeWithin(parent, object, layout.view, layout.scale);
    item.parent = parentIndex;
    const auto* image = object.get<Image>();
    auto* button = object.get<Button>();
    // An action button that a panel takes away is not left behind it.
    if (button && button->blocked()) return;
    if (button && button->pressable()) item.button = button;
    item.blocks =
        button || (image && image->enabled() && image->colour.a > 0.0f && image->fillAmount() > 0.0f);
    if (auto* joystick = object.get<Joystick>(); joystick && joystick->live()) {
        const PixelRect& r = item.place.rect;
        UiStick s{joystick, r.centre(), std::min(r.size().x, r.size().y) * 0.5f};
        if (!object.get<RectTransform>() ||
            std::max(r.size().x, r.size().y) > kStickAreaLimit * layout.scale) {
            s.radius = kPanelStickRadius * layout.scale;
            s.centre = {r.min.x + s.radius * 1.8f, r.max.y - s.radius * 1.8f};
        }
        s.centre = item.place.toView(s.centre);
        item.stick = s;
    }
    const UiPlacement place = item.place;
    layout.items.push_back(std::move(item));
    const int index = static_cast<int>(layout.items.size()) - 1;
    for (std::size_t i = 0; i < object.childCount(); ++i)
        addItem(layout, object.child(i), place, index, false);
}

} // namespace

UiLayout layoutScreen(World& world, const UiView& view) {
    UiLayout layout;
    layout.view = view;
    layout.scale = uiScale(view.size);
    std::vector<SceneObject*> canvases;
    for (Scene* scene : {world.currentScene(), &world.persistentScene()}) {
        if (!scene) continue;
        for (std::size_t i = 0; i < scene->rootCount(); ++i) collectCanvases(scene->root(i), canvases);
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](const SceneObject* a, const SceneObject* b) {
        return a->get<Canvas>()->order < b->get<Canvas>()->order;
    });
    for (SceneObject* canvas : canvases) addItem(layout, *canvas, wholeView(view), -1, true);
    return layout;
}

const UiItem* UiLayout::find(const SceneObject& object) const {
    for (const UiItem& item : items)
        if (item.object == &object) return &item;
    return nullptr;
}

// ---- the hit test --------------------------------------------------------------------------------

Button* UiHit::button() const {
    return item && !stick ? item->button.get() : nullptr;
}

UiHit hitTest(const UiLayout& layout, glm::vec2 point) {
    // Later items are drawn over earlier ones; within an item its stick is drawn over its rect.
    for (auto it = layout.items.rbegin(); it != layout.items.rend(); ++it) {
        if (it->stick && it->stick->joystick &&
            glm::length(point - it->stick->centre) <= it->stick->radius * UiStick::kReach)
            return {&*it, true};
        if (it->blocks && it->place.contains(point)) return {&*it, false};
    }
    return {};
}

} // namespace engine
