// The game's UI. Sections: drawing (canvases, objects, texts, minimap), input.
#include "app/player/ui/overlay.h"

#include <algorithm>
#include <cmath>

#include "app/player/ui/font.h"
#include "engine/core/object.h"
#include "engine/ui/minimap.h"
#include "engine/ui/text_units.h"

namespace player {
namespace {

glm::vec4 lighter(glm::vec4 c) {
    return {c.r + (1 - c.r) * 0.25f, c.g + (1 - c.g) * 0.25f, c.b + (1 - c.b) * 0.25f, c.a};
}

} // namespace

// ---- drawing -------------------------------------------------------------------------------------

void Overlay::draw(engine::World& world, glm::vec2 screen, DrawList& list) {
    ++frame_;
    previous_.swap(targets_);
    targets_.clear();
    layout_ = engine::layoutScreen(world, {screen, {}});
    const Node n{&list, layout_.scale};
    for (const engine::UiItem& item : layout_.items) {
        drawItem(n, item);
        // The minimap is drawn in its place, so the panels over it hide it.
        if (const auto* map = item.object->get<engine::MapDisplay>(); map && map->enabled())
            drawMinimap(n, world, *map, item.place.bounds());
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
    const bool hovered = pressable && place.contains(pointer_);

    if (image && image->enabled()) {
        glm::vec4 colour = image->colour;
        if (hovered) colour = lighter(colour);
        if (button && !pressable) colour.a *= 0.6f;
        // The fill grows from the left edge (a loading bar).
        const float fill = image->fillAmount();
        if (fill > 0.0f) {
            const engine::PixelRect filled{rect.min, {rect.min.x + rect.size().x * fill, rect.max.y}};
            fillRect(n.list, place, filled, colour, button ? 6.0f * n.scale : 0.0f);
        }
    } else if (button) {
        // A button without a picture still shows where it is.
        const glm::vec4 colour =
            pressable ? (hovered ? glm::vec4{0.45f, 0.55f, 0.8f, 0.95f} : glm::vec4{0.3f, 0.38f, 0.6f, 0.9f})
                      : glm::vec4{0.3f, 0.3f, 0.3f, 0.6f};
        fillRect(n.list, place, rect, colour, 6.0f * n.scale);
    }
    if (pressable) targets_.push_back({item.button, place.bounds(), sinceOf(button)});

    if (item.stick) {
        const engine::UiStick& s = *item.stick;
        const glm::vec2 v = s.joystick ? s.joystick->value() : glm::vec2{0.0f};
        const glm::vec2 knob = s.centre + glm::vec2{v.x, -v.y} * s.radius;
        n.list->circle(s.centre, s.radius, {1, 1, 1, 0.18f}, 48);
        n.list->ring(s.centre, s.radius, {1, 1, 1, 0.5f}, 48, 2.0f * n.scale);
        n.list->circle(knob, s.radius * 0.42f, {1, 1, 1, 0.55f}, 32);
    }

    if (const auto* text = object.get<engine::Text>(); text && text->enabled())
        drawText(n, text->text, text->colour, text->fontSize, place);
    else if (button && !button->label.empty() && object.childCount() == 0)
        drawText(n, button->label, {1, 1, 1, 1}, button->labelSize, place);
}

void Overlay::drawText(const Node& n, const std::string& text, glm::vec4 colour, float size,
                       const engine::UiPlacement& place) {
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
    n.list->text(place.centre() - extent * 0.5f, pixels, colour, shown, wrap);
}

void Overlay::drawMinimap(const Node& n, engine::World& world, const engine::MapDisplay& map,
                          const engine::PixelRect& rect) {
    const glm::vec2 centre = rect.centre();
    const float radius = std::min(rect.size().x, rect.size().y) * 0.5f;
    n.list->circle(centre, radius, {0.08f, 0.12f, 0.1f, 0.8f}, 64);
    n.list->ring(centre, radius, {1, 1, 1, 0.7f}, 64, 2.0f * n.scale);

    // Blips are -1..1 at the map's range, x right and y forward (north up on the map).
    for (const engine::MapBlip& b : map.blips(world)) {
        glm::vec2 p{b.at.x, -b.at.y};
        if (glm::length(p) > 0.92f) p = glm::normalize(p) * 0.92f;
        n.list->circle(centre + p * radius, 6.0f * n.scale, b.colour, 16);
    }
    const engine::SceneObject* player = map.centre.get();
    if (player) {
        const engine::Vec3 f = player->forward();
        glm::vec2 dir{f.x, -f.z};
        dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : glm::vec2{0, -1};
        const glm::vec2 side{-dir.y, dir.x};
        const float s = 9.0f * n.scale;
        n.list->triangle(centre + dir * s * 1.4f, centre - dir * s + side * s, centre - dir * s - side * s,
                         {1, 1, 1, 1});
    }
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
    if (blocked) {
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
        }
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
