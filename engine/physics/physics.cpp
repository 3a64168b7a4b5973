// Trigger physics and the blocking queries of the controllers.
//
// Sections: registry · step (full pass, hot shapes, broadphase, pairs, calls) · movement
//
// Only triggers and the colliders of moving bodies ("hot" colliders) take part in contacts, so a
// step measures only those: it refreshes their world shapes, sorts the movers (few) by the low x
// of their bounds, and lets each trigger look up the movers whose x range meets its own - no
// all-pairs loop, and no sweep whose open list grows with a scene laid out in rows. Static solids
// matter only to the blocking queries: they are indexed by place (again when code moves them), and
// a query measures afresh just those near it. Nothing is allocated once the vectors have
// grown to the scene's size.
#include "engine/physics/physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/core/object.h"
#include "engine/core/script.h"
#include "engine/core/world.h"

namespace engine {

// --- registry ------------------------------------------------------------------------------------

Physics::~Physics() {
    for (Collider* c : colliders_) c->world_ = nullptr;
}

void Physics::add(Collider& collider) {
    collider.id_ = nextId_++;
    collider.slot_ = colliders_.size();
    colliders_.push_back(&collider);
    registryChanged_ = true;
}

void Physics::remove(Collider& collider) {
    const std::size_t slot = collider.slot_;
    if (slot >= colliders_.size() || colliders_[slot] != &collider) return;
    colliders_[slot] = colliders_.back();
    colliders_[slot]->slot_ = slot;
    colliders_.pop_back();
    if (!contacts_.empty())
        std::erase_if(contacts_, [&](const Pair& p) { return p.a == &collider || p.b == &collider; });
    // The hot and cold lists still name it: nothing reads them before the next full pass.
    registryChanged_ = true;
}

// --- step ----------------------------------------------------------------------------------------

// Colliders, their objects and their parents lie all over the heap: ask for those of `list` a few
// places ahead, each a step further than what leads to it.
namespace {
// Scaled past what a float holds, a collider's extent is no number: it meets nothing, and it stays
// out of the orders by low x, which it would break.
bool measurable(const Bounds& b) {
    return b.min.x <= b.max.x;
}

template <class Item, class ColliderOf>
void prefetchAhead(const std::vector<Item>& list, std::size_t i, ColliderOf colliderOf) {
    constexpr std::size_t kStride = 4;
    if (i + 3 * kStride < list.size()) __builtin_prefetch(colliderOf(list[i + 3 * kStride]));
    if (i + 2 * kStride < list.size()) {
        const SceneObject& ahead = colliderOf(list[i + 2 * kStride])->object();
        __builtin_prefetch(&ahead);
        __builtin_prefetch(&ahead.localPosition());
    }
    if (i + kStride < list.size())
        if (const SceneObject* parent = colliderOf(list[i + kStride])->object().parent())
            __builtin_prefetch(&parent->localPosition());
}
} // namespace

void Physics::fullPass() {
    solids_.clear();
    wideSolids_.clear();
    std::size_t h = 0;
    for (Collider* c : colliders_) {
        c->solidSlot_ = Collider::kNotSolid;
        if (c->isTrigger || c->body()) {
            if (h < hot_.size())
                hot_[h] = c;
            else
                hot_.push_back(c);
            ++h;
            continue;
        }
        // Cold: indexed live or not, as a disabled door may be switched on at any time.
        watchPlacement(*c);
        const Bounds b = c->bounds();
        if (!measurable(b)) continue;
        (b.max.x - b.min.x > kWide ? wideSolids_ : solids_).push_back({c, b});
    }
    hot_.resize(h);
    std::sort(solids_.begin(), solids_.end(),
              [](const Solid& a, const Solid& b) { return a.bounds.min.x < b.bounds.min.x; });
    renumber(solids_, 0, solids_.size());
    renumber(wideSolids_, 0, wideSolids_.size());
    for (Solid& s : wideSolids_) s.collider->wideSolid_ = true;
    world_.takeMovedObjects(moved_); // every solid was measured just now
    registryChanged_ = false;
    passBodyVersion_ = bodyVersion_;
}

void Physics::renumber(std::vector<Solid>& list, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        list[i].collider->solidSlot_ = i;
        list[i].collider->wideSolid_ = false;
    }
}

// A static solid's object and every one above it report their moves, so that the index follows
// geometry that code carries about.
void Physics::watchPlacement(const Collider& solid) {
    for (SceneObject* o = &solid.object(); o; o = o->parent())
        if (!o->reportsMoves()) o->reportMoves();
}

void Physics::syncIndex() {
    if (!registryChanged_ && passBodyVersion_ == bodyVersion_) {
        world_.takeMovedObjects(moved_);
        for (std::size_t i = 0; i < moved_.size() && !registryChanged_; ++i) reindexBelow(*moved_[i]);
    }
    if (registryChanged_ || passBodyVersion_ != bodyVersion_) fullPass();
}

void Physics::reindexBelow(const SceneObject& moved) {
    for (const auto& component : moved.components())
        if (auto* c = dynamic_cast<Collider*>(component.get())) reindex(*c);
    for (std::size_t i = 0; i < moved.childCount(); ++i) reindexBelow(moved.child(i));
}

void Physics::reindex(Collider& c) {
    const bool hot = c.isTrigger || c.body();
    if (c.solidSlot_ == Collider::kNotSolid) {
        // Hot ones are measured every step anyway; a hot one turned static, or a solid that can be
        // measured again, has the index sorted out.
        if (!hot && measurable(c.bounds())) registryChanged_ = true;
        return;
    }
    if (hot) {
        registryChanged_ = true;
        return;
    }
    watchPlacement(c); // it may have a new parent
    const Bounds b = c.bounds();
    if (!measurable(b)) {
        registryChanged_ = true; // it leaves the index
        return;
    }
    const bool wide = b.max.x - b.min.x > kWide;
    if (wide != c.wideSolid_) {
        registryChanged_ = true;
        return;
    }
    Solid& s = (wide ? wideSolids_ : solids_)[c.solidSlot_];
    const bool shifted = b.min.x != s.bounds.min.x;
    s.bounds = b;
    if (!wide && shifted) reposition(c.solidSlot_);
}

// Moves solids_[index], whose low x changed, to where the order by low x wants it.
void Physics::reposition(std::size_t index) {
    auto byMinX = [](const Solid& a, const Solid& b) { return a.bounds.min.x < b.bounds.min.x; };
    const auto begin = solids_.begin();
    const auto it = begin + static_cast<std::ptrdiff_t>(index);
    if (index > 0 && byMinX(*it, *(it - 1))) {
        const auto to = std::upper_bound(begin, it, *it, byMinX);
        std::rotate(to, it, it + 1);
        renumber(solids_, static_cast<std::size_t>(to - begin), index + 1);
    } else if (it + 1 != solids_.end() && byMinX(*(it + 1), *it)) {
        const auto to = std::lower_bound(it + 1, solids_.end(), *it, byMinX);
        std::rotate(it, it + 1, to);
        renumber(solids_, index, static_cast<std::size_t>(to - begin));
    }
}

void Physics::refreshHot() {
    movers_.clear();
    triggers_.clear();
    widestMover_ = 0.0f;
    for (std::size_t i = 0; i < hot_.size(); ++i) {
        prefetchAhead(hot_, i, [](Collider* c) { return c; });
        Collider& c = *hot_[i];
        if (!c.participating()) continue;
        SceneObject* body = c.body();
        if (!c.isTrigger && !body) {
            registryChanged_ = true; // it became static geometry: it joins the solids next step
            continue;
        }
        const Key key{c.bounds(), &c, body};
        if (!measurable(key.bounds)) continue;
        if (body) {
            movers_.push_back(key);
            widestMover_ = std::max(widestMover_, key.bounds.max.x - key.bounds.min.x);
        }
        if (c.isTrigger) triggers_.push_back(key);
    }
}

// The movers, sorted by low x, get a coarse index: moverCells_[c] is the first mover at or past the
// c-th of 2 x movers equal cells between the lowest and the highest low x. A trigger finds the first
// mover that may reach it in a few steps from its cell, so the search costs the same per trigger
// however many movers there are.
void Physics::indexMovers() {
    std::sort(movers_.begin(), movers_.end(),
              [](const Key& a, const Key& b) { return a.bounds.min.x < b.bounds.min.x; });
    const std::size_t cells = movers_.size() * 2;
    cellLow_ = movers_.front().bounds.min.x;
    cellWidth_ = (movers_.back().bounds.min.x - cellLow_) / static_cast<float>(cells);
    moverCells_.resize(cells + 1);
    std::size_t m = 0;
    for (std::size_t c = 0; c <= cells; ++c) {
        const float edge = cellLow_ + cellWidth_ * static_cast<float>(c);
        while (m < movers_.size() && movers_[m].bounds.min.x < edge) ++m;
        moverCells_[c] = static_cast<std::uint32_t>(m);
    }
}

std::size_t Physics::firstMoverFrom(float x) const {
    const float cell = cellWidth_ > 0.0f ? (x - cellLow_) / cellWidth_ : 0.0f;
    const std::size_t last = moverCells_.size() - 1;
    std::size_t m = !(cell > 0.0f)                     ? 0
                    : cell >= static_cast<float>(last) ? moverCells_[last]
                                                       : moverCells_[static_cast<std::size_t>(cell)];
    // The cell is a hint; these two walks make the answer exact whatever the rounding.
    while (m > 0 && !(movers_[m - 1].bounds.min.x < x)) --m;
    while (m < movers_.size() && movers_[m].bounds.min.x < x) ++m;
    return m;
}

void Physics::findPairs() {
    found_.clear();
    if (movers_.empty()) return;
    indexMovers();
    for (const Key& t : triggers_) {
        const Bounds& tb = t.bounds;
        for (std::size_t k = firstMoverFrom(tb.min.x - widestMover_);
             k < movers_.size() && movers_[k].bounds.min.x <= tb.max.x; ++k) {
            const Key& m = movers_[k];
            if (m.collider == t.collider || m.body == t.body || !tb.overlaps(m.bounds)) continue;
            // Two triggers of moving bodies find each other: count the pair once.
            if (m.collider->isTrigger && t.body && t.collider->id_ > m.collider->id_) continue;
            // The bounds meet (rare): measure both shapes again for the exact test.
            if (!overlaps(t.collider->worldShape(), m.collider->worldShape())) continue;
            Collider* a = t.collider;
            Collider* b = m.collider;
            if (a->id_ > b->id_) std::swap(a, b);
            found_.push_back({(std::uint64_t(a->id_) << 32) | b->id_, a, b});
        }
    }
    std::sort(found_.begin(), found_.end());
}

void Physics::step(float) {
    syncIndex();
    refreshHot();
    findPairs();

    // Compare with the last step: new pairs enter, kept ones stay, lost ones exit - unless a side
    // no longer takes part, which ends the contact silently.
    enters_.clear();
    stays_.clear();
    exits_.clear();
    std::size_t i = 0, j = 0;
    while (i < found_.size() || j < contacts_.size()) {
        if (j == contacts_.size() || (i < found_.size() && found_[i].key < contacts_[j].key)) {
            enters_.push_back(found_[i++]);
        } else if (i == found_.size() || contacts_[j].key < found_[i].key) {
            const Pair& gone = contacts_[j++];
            if (gone.a->participating() && gone.b->participating()) exits_.push_back(gone);
        } else {
            stays_.push_back(found_[i]);
            ++i;
            ++j;
        }
    }
    contacts_.swap(found_);
    dispatch();
}

// Event numbers for tell().
namespace {
constexpr int kEnter = 0, kStay = 1, kExit = 2;
}

void Physics::tell(Collider& self, Collider& other, int event) {
    SceneObject& o = self.object();
    // By index: a callback may add components to the object.
    for (std::size_t k = 0; k < o.components().size(); ++k) {
        if (!o.activeInHierarchy() || o.destroyed()) return;
        auto* script = dynamic_cast<Script*>(o.components()[k].get());
        if (!script || !script->created()) continue;
        if (event == kEnter)
            script->onTriggerEnter(other);
        else if (event == kStay)
            script->onTriggerStay(other);
        else
            script->onTriggerExit(other);
    }
}

void Physics::dispatch() {
    // Callbacks may switch colliders and objects off, or destroy them (freed only at the frame's
    // end): every call checks that both sides still take part. Exits need no such check beyond the
    // one made when they were found, except for changes made by earlier calls of this step.
    auto run = [&](const std::vector<Pair>& pairs, int event) {
        for (const Pair& p : pairs) {
            const bool exit = event == kExit;
            if (!exit && !(p.a->participating() && p.b->participating())) continue;
            if (exit && !(p.a->participating() && p.b->participating())) continue;
            // The trigger's side hears first.
            Collider& first = p.a->isTrigger ? *p.a : *p.b;
            Collider& second = &first == p.a ? *p.b : *p.a;
            tell(first, second, event);
            if (first.participating() && second.participating()) tell(second, first, event);
        }
    };
    run(enters_, kEnter);
    run(stays_, kStay);
    run(exits_, kExit);
}

// --- movement ------------------------------------------------------------------------------------

namespace {

WorldShape bodyWorldShape(const SceneObject& body, const BodyShape& s, const Vec3& position) {
    WorldShape w;
    const Quat rot = body.rotation();
    if (s.kind == BodyShape::Kind::Capsule) {
        w.kind = ColliderKind::Capsule;
        w.radius = s.radius;
        w.center = position + s.center;
        const float halfSegment = std::max(0.0f, s.height * 0.5f - s.radius);
        w.a = w.center - Vec3(0.0f, halfSegment, 0.0f);
        w.b = w.center + Vec3(0.0f, halfSegment, 0.0f);
        w.bounds = {glm::min(w.a, w.b) - Vec3(w.radius), glm::max(w.a, w.b) + Vec3(w.radius)};
    } else {
        w.kind = ColliderKind::Box;
        w.axes = glm::mat3_cast(rot);
        w.center = position + w.axes * s.center;
        w.half = glm::abs(s.size) * 0.5f;
        const Vec3 extent =
            glm::abs(w.axes[0]) * w.half.x + glm::abs(w.axes[1]) * w.half.y + glm::abs(w.axes[2]) * w.half.z;
        w.bounds = {w.center - extent, w.center + extent};
    }
    return w;
}

// The horizontal push that takes a point of `mover` nearest to `solid` out of it, for a capsule
// against a box: the box's closest point to the capsule's axis gives the direction.
Vec3 capsuleOutOfBox(const WorldShape& capsule, const WorldShape& box) {
    // Sample the axis at the height band the two share; a wall is met at its nearest level.
    Vec3 best{0.0f};
    float bestDepth = 0.0f;
    for (int k = 0; k <= 4; ++k) {
        const Vec3 p = capsule.a + (capsule.b - capsule.a) * (static_cast<float>(k) / 4.0f);
        const Vec3 d = p - box.center;
        Vec3 q = box.center;
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            const float t = glm::dot(d, box.axes[i]);
            if (std::abs(t) > box.half[i]) inside = false;
            q += box.axes[i] * std::clamp(t, -box.half[i], box.half[i]);
        }
        Vec3 push{0.0f};
        if (!inside) {
            Vec3 away = p - q;
            away.y = 0.0f;
            const float dist = glm::length(away);
            if (dist <= 1e-6f || dist >= capsule.radius) continue;
            push = away / dist * (capsule.radius - dist);
        } else {
            // The axis is inside the box: out through the nearest side face.
            float least = 1e30f;
            for (int i = 0; i < 3; ++i) {
                Vec3 axis = box.axes[i];
                axis.y = 0.0f;
                const float flat = glm::length(axis);
                if (flat < 0.7f) continue; // a floor or a ceiling, not a wall
                axis /= flat;
                const float t = glm::dot(d, box.axes[i]);
                const float room = (box.half[i] - std::abs(t)) / flat + capsule.radius;
                if (room < least) {
                    least = room;
                    push = axis * (t >= 0.0f ? room : -room);
                }
            }
            if (least == 1e30f) continue;
        }
        const float depth = glm::length(push);
        if (depth > bestDepth) {
            bestDepth = depth;
            best = push;
        }
    }
    return best;
}

// Sphere-like solids and capsules: push the capsule's axis away horizontally.
Vec3 capsuleOutOfRound(const WorldShape& capsule, const WorldShape& round) {
    const Vec3 ra = round.kind == ColliderKind::Sphere ? round.center : round.a;
    const Vec3 rb = round.kind == ColliderKind::Sphere ? round.center : round.b;
    Vec3 best{0.0f};
    float bestDepth = 0.0f;
    for (int k = 0; k <= 4; ++k) {
        const Vec3 p = capsule.a + (capsule.b - capsule.a) * (static_cast<float>(k) / 4.0f);
        const Vec3 ab = rb - ra;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.0f ? std::clamp(glm::dot(p - ra, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const Vec3 q = ra + ab * t;
        const float reach = capsule.radius + round.radius;
        if (glm::dot(p - q, p - q) >= reach * reach) continue;
        Vec3 away = p - q;
        away.y = 0.0f;
        const float dist = glm::length(away);
        if (dist <= 1e-6f || dist >= reach) continue;
        const float depth = reach - dist;
        if (depth > bestDepth) {
            bestDepth = depth;
            best = away / dist * depth;
        }
    }
    return best;
}

// A box mover: the separating axis of least overlap among the horizontal face normals of both boxes.
Vec3 boxOutOf(const WorldShape& mover, const WorldShape& solid) {
    WorldShape solidBox = solid;
    if (solid.kind != ColliderKind::Box) {
        solidBox.kind = ColliderKind::Box;
        solidBox.axes = glm::mat3(1.0f);
        solidBox.center = solid.bounds.center();
        solidBox.half = solid.bounds.size() * 0.5f;
    }
    if (!overlaps(mover, solidBox)) return Vec3{0.0f};
    const Vec3 d = mover.center - solidBox.center;
    float least = 1e30f;
    Vec3 push{0.0f};
    for (const WorldShape* owner : std::array<const WorldShape*, 2>{&mover, &solidBox})
        for (int i = 0; i < 3; ++i) {
            Vec3 axis = owner->axes[i];
            axis.y = 0.0f;
            const float flat = glm::length(axis);
            if (flat < 0.7f) continue;
            axis /= flat;
            auto reach = [&](const WorldShape& s) {
                return std::abs(glm::dot(s.axes[0], axis)) * s.half.x +
                       std::abs(glm::dot(s.axes[1], axis)) * s.half.y +
                       std::abs(glm::dot(s.axes[2], axis)) * s.half.z;
            };
            const float along = glm::dot(d, axis);
            const float overlap = reach(mover) + reach(solidBox) - std::abs(along);
            if (overlap > 0.0f && overlap < least) {
                least = overlap;
                push = axis * (along >= 0.0f ? overlap : -overlap);
            }
        }
    return least == 1e30f ? Vec3{0.0f} : push;
}

} // namespace

void Physics::gatherNear(const Bounds& region, const SceneObject* body) {
    near_.clear();
    const Bounds wide{region.min - Vec3(kNear), region.max + Vec3(kNear)};
    auto take = [&](Collider& c) {
        if (c.isTrigger || !c.participating() || c.body() == body) return;
        const WorldShape shape = c.worldShape();
        if (shape.bounds.overlaps(wide)) near_.push_back(shape);
    };
    // Static solids near by their indexed place, measured now.
    const float from = wide.min.x - kWide;
    auto it = std::lower_bound(solids_.begin(), solids_.end(), from,
                               [](const Solid& s, float x) { return s.bounds.min.x < x; });
    for (; it != solids_.end() && it->bounds.min.x <= wide.max.x; ++it)
        if (it->bounds.overlaps(wide)) take(*it->collider);
    for (const Solid& s : wideSolids_)
        if (s.bounds.overlaps(wide)) take(*s.collider);
    // Solid colliders of other moving bodies, wherever they are.
    for (Collider* c : hot_)
        if (!c->isTrigger) take(*c);
}

Vec3 Physics::pushOut(const WorldShape& mover) const {
    Vec3 total{0.0f};
    for (const WorldShape& solid : near_) {
        if (!solid.bounds.overlaps(mover.bounds)) continue;
        Vec3 push{0.0f};
        if (mover.kind == ColliderKind::Box)
            push = boxOutOf(mover, solid);
        else if (solid.kind == ColliderKind::Box)
            push = capsuleOutOfBox(mover, solid);
        else
            push = capsuleOutOfRound(mover, solid);
        // The deepest push along each horizontal direction wins, so two walls of a corner add up.
        if (std::abs(push.x) > std::abs(total.x)) total.x = push.x;
        if (std::abs(push.z) > std::abs(total.z)) total.z = push.z;
    }
    return total;
}

Vec3 Physics::moveBody(SceneObject& body, const BodyShape& shape, const Vec3& delta) {
    syncIndex();
    const Vec3 start = body.position();
    const Vec3 flat{delta.x, 0.0f, delta.z};
    const WorldShape from = bodyWorldShape(body, shape, start);
    const WorldShape to = bodyWorldShape(body, shape, start + flat);
    gatherNear({glm::min(from.bounds.min, to.bounds.min), glm::max(from.bounds.max, to.bounds.max)}, &body);
    // Small enough steps that a thin wall is never jumped.
    const float reach = shape.kind == BodyShape::Kind::Capsule
                            ? shape.radius
                            : 0.5f * std::min(std::abs(shape.size.x), std::abs(shape.size.z));
    const float stepLength = std::max(0.05f, reach * 0.5f);
    const int steps = std::clamp(static_cast<int>(std::ceil(glm::length(flat) / stepLength)), 1, 64);
    Vec3 p = start;
    for (int s = 0; s < steps; ++s) {
        p += flat / static_cast<float>(steps);
        for (int iteration = 0; iteration < 4 && !near_.empty(); ++iteration) {
            const Vec3 push = pushOut(bodyWorldShape(body, shape, p));
            if (glm::dot(push, push) < 1e-10f) break;
            p += push;
        }
    }
    body.setPosition(p);
    return p - start;
}

} // namespace engine
