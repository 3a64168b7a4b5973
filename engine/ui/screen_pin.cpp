// Screen pins: placing an icon on a view, and the pin of a marker as the players draw it.
#include "engine/ui/screen_pin.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/path_guide.h"
#include "engine/motion/shown_camera.h"
#include "engine/motion/vehicle.h"
#include "engine/ui/minimap.h"
#include "engine/ui/ui.h"

namespace engine {

PinPlacement placePin(const Vec3& point, const PinEye& eye, glm::vec2 size, glm::vec2 roomMin,
                      glm::vec2 roomMax) {
    PinPlacement out;
    const Vec3 p = glm::inverse(eye.rotation) * (point - eye.position); // in the eye's axes, +z ahead
    out.distance = glm::length(p);
    // The room's middle and half extents; edge icons go out from the middle along the point's side.
    const glm::vec2 middle = (roomMin + roomMax) * 0.5f;
    const glm::vec2 inner = glm::max((roomMax - roomMin) * 0.5f, glm::vec2{0.0f});
    const std::optional<glm::vec2> at = lensPoint(eye.lens, p, size);
    if (at && std::abs(at->x - middle.x) <= inner.x && std::abs(at->y - middle.y) <= inner.y) {
        out.at = *at;
        out.inView = true;
        return out;
    }
    // Off screen or behind: towards its projection, or along the point's side of the eye (straight
    // behind reads as below).
    glm::vec2 d = at ? *at - middle : glm::vec2{p.x, -p.y};
    if (glm::length(d) < 1e-3f) d = {0.0f, 1.0f};
    d = glm::normalize(d);
    const float reach =
        std::min(d.x != 0.0f ? inner.x / std::abs(d.x) : 1e9f, d.y != 0.0f ? inner.y / std::abs(d.y) : 1e9f);
    out.at = middle + d * reach;
    out.toward = d;
    return out;
}

float distanceToFootprint(const ScreenPin& pin, const Vec3& from) {
    const SceneObject& o = pin.object();
    const Vec3 at = o.position();
    const float radius = pin.footprint * std::abs(o.localScale().x);
    return std::max(0.0f, glm::length(glm::vec2{from.x - at.x, from.z - at.z}) - radius);
}

namespace {

// Whole metres rounded up, at least 1: "0 m" would read as arrived while a step is still missing.
int wholeMetres(float distance) {
    return std::max(1, static_cast<int>(std::ceil(distance - 0.05f)));
}

bool overlaps(const PixelRect& a, const PixelRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

} // namespace

std::optional<ShownPin> shownPin(const ScreenPin& pin, World& world, const UiLayout& layout) {
    const SceneObject& o = pin.object();
    if (!pin.enabled() || !o.activeInHierarchy() || o.destroyed()) return std::nullopt;
    // Only while the player steers (a stick is live) through a camera that trails the body or the
    // car: not in cut scenes or on the menus.
    if (liveJoysticks(world).empty()) return std::nullopt;
    const SceneObject* camera = shownCamera(world);
    if (!camera) return std::nullopt;
    const SceneObject* body = trailedBody(world, *camera);
    if (!body) return std::nullopt;

    ShownPin out;
    const glm::vec2 screen = layout.view.size;
    const float scale = layout.scale;
    const float r = 16.0f * scale;
    out.iconRadius = r;
    const float edge = distanceToFootprint(pin, body->position());
    if (edge > 0.0f) out.metres = wholeMetres(edge);
    // The icon comes down from its height to just over the ring as the body nears.
    const float low = std::clamp((edge - 0.5f * pin.lowWithin) / (0.5f * pin.lowWithin), 0.0f, 1.0f);
    out.point = o.position() + Vec3{0.0f, pin.lowHeight + (pin.height - pin.lowHeight) * low, 0.0f};
    if (const PathGuide* route = pin.route.get();
        route && route->goal.get() == &o && route->leads() && route->bendsRoundWalls()) {
        const Vec3 corner = *route->nextCorner();
        out.point = corner + Vec3{0.0f, 0.2f, 0.0f}; // the drop's tip on the way itself
        out.atCorner = true;
        // The metres under a drop are read as the way to that drop: here, to the corner.
        const Vec3 from = body->position();
        out.metres = wholeMetres(glm::length(glm::vec2{corner.x - from.x, corner.z - from.z}));
    }

    const PinEye eye{camera->position(), camera->rotation(), lensOf(*camera)};
    // Icons keep off the screen's edges and below the HUD's top bar (the pause button, the hint).
    glm::vec2 roomMin{3.5f * r, 120.0f * scale + 2.8f * r};
    const glm::vec2 roomMax = screen - glm::vec2{3.5f * r};
    out.place = placePin(out.point, eye, screen, roomMin, roomMax);
    // Seen from behind and above, a corner a few steps ahead (at a door) lies behind the student on
    // the screen, and its drop would sit on the body: it is lifted 2 m, which shows it over the head.
    // One behind the body keeps its place, which tells the player to turn.
    const Vec3 ahead = camera->forward();
    const Vec3 beyond = out.point - body->position();
    if (out.atCorner && out.place.inView && ahead.x * beyond.x + ahead.z * beyond.z > 0.0f) {
        constexpr float kStature = 1.8f;
        const auto feet = viewPoint(*camera, body->position(), screen);
        const auto head = viewPoint(*camera, body->position() + Vec3{0.0f, kStature, 0.0f}, screen);
        const glm::vec2 icon = out.place.at - glm::vec2{0.0f, 1.6f * r};
        if (feet && head && std::abs(icon.x - feet->x) < 0.3f * (feet->y - head->y) + 1.2f * r &&
            icon.y > head->y - 1.2f * r && icon.y < feet->y + 1.2f * r) {
            out.point.y += 2.0f;
            out.place = placePin(out.point, eye, screen, roomMin, roomMax);
        }
    }
    // One that would sit on the minimap or a backed label goes below it.
    const glm::vec2 reach{2.6f * r};
    for (const UiItem& item : layout.items) {
        const auto* map = item.object->get<MapDisplay>();
        const auto* text = item.object->get<Text>();
        const bool keepClear = (map && map->enabled()) ||
                               (text && text->enabled() && text->backing.a > 0.0f && !text->text.empty());
        if (!keepClear) continue;
        const PixelRect clear = item.place.bounds();
        if (!overlaps({out.place.at - reach, out.place.at + reach}, clear)) continue;
        roomMin.y = std::max(roomMin.y, clear.max.y + 2.8f * r);
        out.place = placePin(out.point, eye, screen, roomMin, roomMax);
    }
    // Nor under the player's thumb: one that would sit on a stick moves out from its middle until
    // the drop (or the disc and its arrow) clears the stick's ring.
    for (const UiItem& item : layout.items) {
        if (!item.stick) continue;
        const glm::vec2 lift = out.place.inView ? glm::vec2{0.0f, 0.8f * r} : glm::vec2{0.0f};
        const glm::vec2 middle = out.place.at - lift;
        const glm::vec2 away = middle - item.stick->centre;
        const float clearOf = item.stick->radius + 2.8f * r;
        if (glm::length(away) >= clearOf) continue;
        const glm::vec2 way = glm::length(away) > 1e-3f ? glm::normalize(away) : glm::vec2{0.0f, -1.0f};
        const glm::vec2 low{3.5f * r}, high = screen - glm::vec2{3.5f * r};
        out.place.at = glm::clamp(item.stick->centre + way * clearOf + lift, low, high);
        // Held against the screen's edge inside the ring: straight up over the stick instead.
        if (glm::distance(out.place.at - lift, item.stick->centre) < clearOf - 1.0f)
            out.place.at = glm::clamp(glm::vec2{middle.x, item.stick->centre.y - clearOf} + lift, low, high);
    }
    return out;
}

} // namespace engine
