// The game's UI. Sections: drawing (canvases, objects, texts, minimap), input.
#include "app/player/ui/overlay.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/player/scene_walk.h"
#include "app/player/ui/font.h"
#include "engine/core/object.h"
#include "engine/motion/shown_camera.h"
#include "engine/ui/minimap.h"
#include "engine/ui/screen_pin.h"
#include "engine/ui/text_units.h"

namespace player {
namespace {

glm::vec4 lighter(glm::vec4 c) {
    return {c.r + (1 - c.r) * 0.25f, c.g + (1 - c.g) * 0.25f, c.b + (1 - c.b) * 0.25f, c.a};
}

// A button that cannot be pressed: most of its colour gone to a darker grey.
glm::vec4 greyed(glm::vec4 c) {
    const float grey = (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * 0.7f;
    const glm::vec3 rgb = glm::mix(glm::vec3{c}, glm::vec3{grey}, 0.8f);
    return {rgb, c.a * 0.85f};
}

// A padlock centred at `c`, `h` pixels tall: a ring for the shackle, half hidden by the body, and a
// keyhole of the body's colour darkened.
void padlock(DrawList& list, glm::vec2 c, float h, glm::vec4 colour) {
    const glm::vec2 bodyMin{c.x - 0.42f * h, c.y - 0.05f * h}, bodyMax{c.x + 0.42f * h, c.y + 0.5f * h};
    list.ring({c.x, bodyMin.y}, 0.27f * h, colour, 32, 0.12f * h);
    list.rect(bodyMin, bodyMax, colour, 0.08f * h);
    const glm::vec4 hole{glm::vec3{colour} * 0.3f, colour.a};
    const glm::vec2 k{c.x, c.y + 0.17f * h};
    list.circle(k, 0.08f * h, hole, 16);
    list.triangle(k + glm::vec2{-0.05f * h, 0.0f}, k + glm::vec2{0.05f * h, 0.0f},
                  k + glm::vec2{0.0f, 0.2f * h}, hole);
}

} // namespace

// ---- drawing -------------------------------------------------------------------------------------

void Overlay::draw(engine::World& world, glm::vec2 screen, DrawList& list) {
    ++frame_;
    previous_.swap(targets_);
    targets_.clear();
    sticks_.clear();
    layout_ = engine::layoutScreen(world, {screen, safe_});
    // The stick is drawn only while it walks or drives what the view follows: in a cut scene, seen
    // from a fixed camera, it would move nothing.
    const engine::SceneObject* camera = engine::shownCamera(world);
    const Node n{&list, layout_.scale, camera && engine::trailedBody(world, *camera)};
    // Under every canvas, so that the HUD and the panels cover the pins.
    drawPins(n, world);
    for (const engine::UiItem& item : layout_.items) {
        drawItem(n, item);
        // The minimap is drawn in its place, so the panels over it hide it.
        if (const auto* map = item.object->get<engine::MapDisplay>(); map && map->enabled())
            drawMinimap(n, world, *map, item.place.bounds());
    }
    if (!touchScreen_) drawKeyChip(n);
}

// The key that presses the action button, on its lower right corner.
void Overlay::drawKeyChip(const Node& n) {
    const engine::Button* action = actionButton();
    if (!action) return;
    for (const Target& t : targets_) {
        if (t.button.get() != action) continue;
        const float pixels = 18.0f * n.scale;
        const glm::vec2 size =
            n.list->font().measure("Space", pixels, 0.0f) + glm::vec2{12.0f, 6.0f} * n.scale;
        const glm::vec2 at = t.rect.max - size * 0.75f;
        n.list->rect(at, at + size, {0.05f, 0.05f, 0.08f, 0.85f}, 4.0f * n.scale);
        n.list->text(at + glm::vec2{6.0f, 3.0f} * n.scale, pixels, {1, 1, 1, 1}, "Space");
    }
}

namespace {
// A rect of an item's own frame, turned with it when it turns.
void fillRect(DrawList* list, const engine::UiPlacement& place, const engine::PixelRect& r, glm::vec4 colour,
              float rounding) {
    if (place.angle == 0.0f) {
        list->rect(place.toView(r.min), place.toView(r.max), colour, rounding);
        return;
    }
    const engine::UiPlacement part{r, place.angle, place.shift};
    const auto c = part.corners();
    list->convex({c[0], c[1], c[2], c[3]}, colour);
}
} // namespace

void Overlay::drawItem(const Node& n, const engine::UiItem& item) {
    engine::SceneObject& object = *item.object;
    const engine::UiPlacement& place = item.place;
    const engine::PixelRect& rect = place.rect;
    const auto* image = object.get<engine::Image>();
    auto* button = object.get<engine::Button>();
    const bool pressable = item.button.get() != nullptr;
    const bool raised = pressable && !button->flat;
    const bool hovered = raised && place.contains(pointer_);

    if (image && image->enabled()) {
        glm::vec4 colour = image->colour;
        if (hovered) colour = lighter(colour);
        if (button && !pressable) colour = greyed(colour);
        const float rounding = button ? 6.0f * n.scale : 0.0f;
        // A button that can be pressed stands off the screen: a shadow under it and a sheen on its
        // upper half. One that cannot lies flat.
        if (raised) {
            const glm::vec2 drop{0.0f, 5.0f * n.scale};
            fillRect(n.list, place, {rect.min + drop, rect.max + drop}, {0, 0, 0, 0.35f * colour.a},
                     rounding);
        }
        // The fill grows from the left edge (a loading bar).
        const float fill = image->fillAmount();
        if (fill > 0.0f) {
            const engine::PixelRect filled{rect.min, {rect.min.x + rect.size().x * fill, rect.max.y}};
            fillRect(n.list, place, filled, colour, rounding);
        }
        if (raised) {
            const glm::vec2 inset{3.0f * n.scale};
            fillRect(n.list, place, {rect.min + inset, {rect.max.x - inset.x, rect.centre().y}},
                     {1, 1, 1, 0.12f * colour.a}, rounding);
        }
    } else if (button) {
        // A button without a picture still shows where it is.
        const glm::vec4 colour =
            pressable ? (hovered ? glm::vec4{0.45f, 0.55f, 0.8f, 0.95f} : glm::vec4{0.3f, 0.38f, 0.6f, 0.9f})
                      : glm::vec4{0.3f, 0.3f, 0.3f, 0.6f};
        fillRect(n.list, place, rect, colour, 6.0f * n.scale);
    }
    if (pressable) targets_.push_back({item.button, place.bounds(), sinceOf(button)});

    if (item.stick && n.sticks) {
        const engine::UiStick& s = *item.stick;
        sticks_.push_back(s.joystick.get());
        const glm::vec2 v = s.joystick ? s.joystick->value() : glm::vec2{0.0f};
        const glm::vec2 knob = s.centre + glm::vec2{v.x, -v.y} * s.radius;
        n.list->circle(s.centre, s.radius, {1, 1, 1, 0.18f}, 48);
        n.list->ring(s.centre, s.radius, {1, 1, 1, 0.5f}, 48, 2.0f * n.scale);
        n.list->circle(knob, s.radius * 0.42f, {1, 1, 1, 0.55f}, 32);
    }

    if (const auto* lock = object.get<engine::LockIcon>(); lock && lock->enabled())
        padlock(*n.list, place.centre(), 0.5f * std::min(rect.size().x, rect.size().y), lock->colour);

    if (const auto* text = object.get<engine::Text>(); text && text->enabled())
        drawText(n, text->text, text->colour, text->fontSize, place, text->backing);
    else if (button && !button->label.empty() && object.childCount() == 0)
        drawText(n, button->label, {1, 1, 1, 1}, button->labelSize, place, glm::vec4{0.0f});
}

void Overlay::drawText(const Node& n, const std::string& text, glm::vec4 colour, float size,
                       const engine::UiPlacement& place, glm::vec4 backing) {
    if (text.empty()) return;
    // Plain ASCII is drawn as it is; anything else goes through the check for half characters.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string converted = ascii ? std::string() : engine::displayText(text);
    const std::string& shown = ascii ? text : converted;
    const float pixels = size * n.scale;
    const float wrap = std::max(place.rect.size().x, pixels);
    const glm::vec2 extent = n.list->font().measure(shown, pixels, wrap);
    // Text stays upright; it moves with its rect's centre.
    const glm::vec2 topLeft = place.centre() - extent * 0.5f;
    if (backing.a > 0.0f) {
        // A pill round the lines, as wide as they are: it grows with a line being typed.
        const glm::vec2 pad{pixels * 0.55f, pixels * 0.22f};
        n.list->rect(topLeft - pad, topLeft + extent + pad, backing,
                     std::min(pixels * 0.4f, extent.y * 0.5f + pad.y));
    }
    n.list->text(topLeft, pixels, colour, shown, wrap);
}

void Overlay::drawMinimap(const Node& n, engine::World& world, const engine::MapDisplay& map,
                          const engine::PixelRect& rect) {
    const glm::vec2 centre = rect.centre();
    const float radius = std::min(rect.size().x, rect.size().y) * 0.5f;
    // Map units (the rim at 1, y up the map) to pixels.
    auto at = [&](glm::vec2 p) { return centre + glm::vec2{p.x, -p.y} * radius; };
    const engine::MapPicture picture = map.picture(world);
    n.list->circle(centre, radius, {0.08f, 0.12f, 0.1f, 0.85f}, 64);
    std::vector<glm::vec2> outline;
    for (const engine::MapArea& area : picture.town) {
        outline.clear();
        for (const glm::vec2 p : area.outline) outline.push_back(at(p));
        const glm::vec4 c = area.colour;
        n.list->convex(outline, {c.r * 0.85f, c.g * 0.85f, c.b * 0.85f, 0.95f});
    }
    n.list->ring(centre, radius, {1, 1, 1, 0.8f}, 64, 2.5f * n.scale);
    // The way to the marker, as the trail on the ground shows it.
    for (std::size_t i = 0; i + 1 < picture.route.size(); ++i)
        n.list->line(at(picture.route[i]), at(picture.route[i + 1]), {1.0f, 0.85f, 0.2f, 0.9f},
                     3.0f * n.scale);

    for (const engine::MapBlip& b : picture.blips) {
        if (!b.pinned) {
            n.list->circle(at(b.at), 7.0f * n.scale, {0, 0, 0, 0.6f}, 16);
            n.list->circle(at(b.at), 5.5f * n.scale, b.colour, 16);
            continue;
        }
        // Out of range: an arrowhead on the rim, pointing the way.
        const glm::vec2 dir = glm::normalize(glm::vec2{b.at.x, -b.at.y});
        const glm::vec2 side{-dir.y, dir.x};
        const glm::vec2 tip = centre + dir * (radius - 2.0f * n.scale);
        const float s = 9.0f * n.scale;
        n.list->triangle(tip, tip - dir * s * 1.6f + side * s, tip - dir * s * 1.6f - side * s, b.colour);
    }
    // The body (or the car): a slim arrow at the centre along its heading.
    const glm::vec2 dir = glm::normalize(glm::vec2{picture.heading.x, -picture.heading.y});
    const glm::vec2 side{-dir.y, dir.x};
    const float s = 8.0f * n.scale;
    const glm::vec2 tip = centre + dir * s * 1.5f, back = centre - dir * s;
    n.list->triangle(tip, back + side * s, centre - dir * s * 0.3f, {1, 1, 1, 1});
    n.list->triangle(tip, centre - dir * s * 0.3f, back - side * s, {1, 1, 1, 1});
}

void Overlay::drawPins(const Node& n, engine::World& world) {
    walkActive(world, [&](engine::SceneObject& o) {
        const auto* pin = o.get<engine::ScreenPin>();
        if (!pin) return;
        const std::optional<engine::ShownPin> shown = engine::shownPin(*pin, world, layout_);
        if (!shown) return;
        const engine::PinPlacement& p = shown->place;
        const float r = shown->iconRadius;
        const glm::vec4 shade{0, 0, 0, 0.55f};
        if (p.inView) {
            // A drop over the point: a disc with a tip below it.
            const glm::vec2 c = p.at - glm::vec2{0, r * 1.6f};
            n.list->triangle(c + glm::vec2{-r * 0.7f, r * 0.5f}, c + glm::vec2{r * 0.7f, r * 0.5f}, p.at,
                             pin->colour);
            n.list->circle(c, r * 1.15f, shade, 24);
            n.list->circle(c, r, pin->colour, 24);
        } else {
            // At the edge: the disc, and an arrow beyond it towards the point.
            const glm::vec2 side{-p.toward.y, p.toward.x};
            const glm::vec2 base = p.at + p.toward * r * 1.3f, tip = p.at + p.toward * r * 2.4f;
            n.list->triangle(tip, base + side * r * 0.8f, base - side * r * 0.8f, pin->colour);
            n.list->circle(p.at, r * 1.15f, shade, 24);
            n.list->circle(p.at, r, pin->colour, 24);
        }
        // How far from the ring, under the icon; nothing once inside it.
        if (!shown->metres) return;
        char metres[16];
        std::snprintf(metres, sizeof metres, "%d m", *shown->metres);
        const float pixels = 24.0f * n.scale;
        const glm::vec2 extent = n.list->font().measure(metres, pixels, 0.0f);
        const glm::vec2 label = (p.inView ? p.at + glm::vec2{0, r * 0.4f} : p.at + glm::vec2{0, r * 1.3f});
        const glm::vec2 corner = label - glm::vec2{extent.x * 0.5f, 0};
        n.list->text(corner + glm::vec2{1.5f * n.scale}, pixels, {0, 0, 0, 0.7f},
                     metres); // a shadow, for bright backs
        n.list->text(corner, pixels, {1, 1, 1, 1}, metres);
    });
}

const engine::UiStick* Overlay::stickOf(const engine::Joystick* joystick) const {
    for (const engine::UiItem& item : layout_.items)
        if (item.stick && item.stick->joystick.get() == joystick) return &*item.stick;
    return nullptr;
}

long Overlay::sinceOf(const engine::Button* button) const {
    for (const auto& t : previous_)
        if (t.button.get() == button) return t.since;
    return frame_;
}

engine::Button* Overlay::actionButton() const {
    if (targets_.empty()) return nullptr;
    if (targets_.size() == 1) return targets_.front().button.get();
    const Target* newest = nullptr;
    bool tie = false;
    for (const auto& t : targets_) {
        if (!newest || t.since > newest->since) {
            newest = &t;
            tie = false;
        } else if (t.since == newest->since) {
            tie = true;
        }
    }
    return tie ? nullptr : newest->button.get();
}

// ---- input ---------------------------------------------------------------------------------------

void Overlay::handle(const InputState& input, bool blocked) {
    pointer_ = input.pointer;
    lookDrag_ = glm::vec2{0.0f};
    if (blocked) {
        looks_.clear();
        for (auto& g : grabs_)
            if (auto* j = g.joystick.get()) j->release();
        grabs_.clear();
        if (auto* j = keyed_.get()) j->release();
        keyed_ = nullptr;
        return;
    }
    // The mouse is one contact (id -1), each finger another.
    contacts_.clear();
    contacts_.push_back(
        {-1, input.pointer, input.pointerPressed && !input.uiWantsPointer, input.pointerDown});
    for (std::size_t i = 0; i < input.touchCount; ++i) {
        const Touch& t = input.touches[i];
        contacts_.push_back({t.id, t.at, t.pressed, !t.released});
    }
    for (const Contact& c : contacts_) {
        if (!c.pressed) continue;
        // A press goes to what is drawn topmost under it: a pressable button is pressed, a stick
        // taken hold of; anything else (a panel, a button that cannot be pressed) keeps it.
        const engine::UiHit hit = engine::hitTest(layout_, c.at);
        if (engine::Button* b = hit.button()) {
            b->press();
        } else if (hit.stick) {
            auto* j = hit.item->stick->joystick.get();
            const bool held = std::any_of(grabs_.begin(), grabs_.end(),
                                          [&](const Grab& g) { return g.joystick.get() == j; });
            if (j && !held) grabs_.push_back({c.id, hit.item->stick->joystick});
        } else if (!hit.item) {
            looks_.push_back({c.id, c.at});
        }
    }
    // A contact on free screen turns the view as it moves, until it comes up.
    for (auto l = looks_.begin(); l != looks_.end();) {
        const auto c = std::find_if(contacts_.begin(), contacts_.end(),
                                    [&](const Contact& x) { return x.id == l->contact; });
        if (c == contacts_.end() || !c->down) {
            l = looks_.erase(l);
            continue;
        }
        lookDrag_ += c->at - l->at;
        l->at = c->at;
        ++l;
    }
    // A held stick follows its contact, and lets go when the contact ends or the stick goes away.
    for (auto g = grabs_.begin(); g != grabs_.end();) {
        engine::Joystick* j = g->joystick.get();
        const auto c = std::find_if(contacts_.begin(), contacts_.end(),
                                    [&](const Contact& x) { return x.id == g->contact; });
        const engine::UiStick* s = stickOf(j);
        if (!j || c == contacts_.end() || !c->down || !s) {
            if (j) j->release();
            g = grabs_.erase(g);
            continue;
        }
        glm::vec2 v = (c->at - s->centre) / std::max(s->radius, 1.0f);
        v.y = -v.y;
        if (glm::length(v) > 1.0f) v = glm::normalize(v);
        j->set(v);
        ++g;
    }
    // The direction keys drive the first live stick that no contact holds.
    const bool keys = !input.uiWantsKeyboard && (input.keyStick.x != 0.0f || input.keyStick.y != 0.0f);
    engine::Joystick* live = nullptr;
    for (const engine::UiItem& item : layout_.items) {
        auto* j = item.stick ? item.stick->joystick.get() : nullptr;
        const bool held =
            std::any_of(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.joystick.get() == j; });
        if (j && j->live() && !held) {
            live = j;
            break;
        }
    }
    if (auto* old = keyed_.get(); old && (old != live || !keys)) {
        const bool held =
            std::any_of(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.joystick.get() == old; });
        if (!held) old->release();
        keyed_ = nullptr;
    }
    if (keys && live) {
        glm::vec2 v = input.keyStick;
        if (glm::length(v) > 1.0f) v = glm::normalize(v);
        live->set(v);
        keyed_ = live;
    }
    if (input.actionPressed && !input.uiWantsKeyboard)
        if (engine::Button* b = actionButton()) b->press();
}

} // namespace player
