// Trigger physics and the blocking queries of the controllers.
//
// Sections: registry · step (static indexes, movers, grid, pairs, calls) · movement · casts
//
// A step measures only the colliders of moving bodies (the "movers"), as static geometry stays
// where its index has it until code moves it (and then is indexed again at once). The movers go
// into a grid over x and z, rebuilt each step; each static trigger and each trigger of a moving
// body looks into the cells it covers, and only a mover whose bounds meet it is tested exactly.
// So a step costs about the number of triggers plus the number of movers, however they are laid
// out. Static solids matter only to the blocking queries, which measure afresh just those indexed
// near them. Nothing is allocated once the vectors have grown to the scene's size.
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

namespace {
// Placed or scaled past what a float holds, a collider's extent is infinite or no number: it meets
// nothing, and it stays out of the orders and the grid, which it would break.
bool measurable(const Bounds& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.max.x) && std::isfinite(b.min.z) &&
           std::isfinite(b.max.z);
}

// Asks for every cache line of `bytes` bytes at `p`.
void prefetchSpan(const void* p, std::size_t bytes) {
    for (std::size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(static_cast<const char*>(p) + offset);
}

// Colliders, their objects and their parents lie all over the heap: ask for those of `hot` a few
// places ahead of `i`, each a step further than what leads to it.
void prefetchAhead(const std::vector<Collider*>& hot, std::size_t i) {
    constexpr std::size_t kStride = 4;
    if (i + 3 * kStride < hot.size()) prefetchSpan(hot[i + 3 * kStride], sizeof(BoxCollider));
    if (i + 2 * kStride < hot.size()) prefetchSpan(&hot[i + 2 * kStride]->object(), sizeof(SceneObject));
    if (i + kStride < hot.size())
        if (const SceneObject* parent = hot[i + kStride]->object().parent())
            prefetchSpan(parent, sizeof(SceneObject));
}
} // namespace

void Physics::fullPass() {
    solids_.clear();
    wideSolids_.clear();
    staticTriggers_.clear();
    hot_.clear();
    for (Collider* c : colliders_) {
        c->coldList_ = Collider::ColdList::None;
        if (c->body()) {
            hot_.push_back(c);
            continue;
        }
        // Static: indexed live or not, as a disabled door may be switched on at any time.
        watchPlacement(*c);
        const WorldShape& shape = c->worldShape();
        if (const Collider::ColdList list = coldListOf(*c, shape.bounds); list != Collider::ColdList::None)
            listOf(list).push_back({c, shape});
    }
    std::sort(solids_.begin(), solids_.end(),
              [](const Placed& a, const Placed& b) { return a.bounds().min.x < b.bounds().min.x; });
    renumber(solids_, Collider::ColdList::Solid, 0, solids_.size());
    renumber(wideSolids_, Collider::ColdList::WideSolid, 0, wideSolids_.size());
    renumber(staticTriggers_, Collider::ColdList::Trigger, 0, staticTriggers_.size());
    world_.takeMovedObjects(moved_); // every static collider was measured just now
    registryChanged_ = false;
    passBodyVersion_ = bodyVersion_;
}

void Physics::renumber(std::vector<Placed>& list, Collider::ColdList kind, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        list[i].collider->coldList_ = kind;
        list[i].collider->coldSlot_ = i;
    }
}

// A static collider's object and every one above it report their moves, so that the static
// indexes follow geometry that code carries about.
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

// Which static list a collider with these bounds belongs in (none when they cannot be measured).
Collider::ColdList Physics::coldListOf(const Collider& c, const Bounds& b) {
    using ColdList = Collider::ColdList;
    if (!measurable(b)) return ColdList::None;
    if (c.isTrigger) return ColdList::Trigger;
    return b.max.x - b.min.x > kWide ? ColdList::WideSolid : ColdList::Solid;
}

std::vector<Physics::Placed>& Physics::listOf(Collider::ColdList list) {
    return list == Collider::ColdList::Trigger ? staticTriggers_
           : list == Collider::ColdList::Solid ? solids_
                                               : wideSolids_;
}

// A collider below a moved object. Those of moving bodies are measured every step anyway; a static
// one that gained a body, or a new parent, changed the body version, and the full pass sees to it.
void Physics::reindex(Collider& c) {
    if (c.body()) return;
    const WorldShape& shape = c.worldShape();
    const Collider::ColdList list = coldListOf(c, shape.bounds);
    if (list != c.coldList_) {
        registryChanged_ = true; // it changes list
        return;
    }
    if (list == Collider::ColdList::None) return;
    Placed& p = listOf(list)[c.coldSlot_];
    const bool shifted = shape.bounds.min.x != p.bounds().min.x;
    p.shape = shape;
    if (list == Collider::ColdList::Solid && shifted) reposition(c.coldSlot_);
}

// Moves solids_[index], whose low x changed, to where the order by low x wants it.
void Physics::reposition(std::size_t index) {
    auto byMinX = [](const Placed& a, const Placed& b) { return a.bounds().min.x < b.bounds().min.x; };
    const auto begin = solids_.begin();
    const auto it = begin + static_cast<std::ptrdiff_t>(index);
    if (index > 0 && byMinX(*it, *(it - 1))) {
        const auto to = std::upper_bound(begin, it, *it, byMinX);
        std::rotate(to, it, it + 1);
        renumber(solids_, Collider::ColdList::Solid, static_cast<std::size_t>(to - begin), index + 1);
    } else if (it + 1 != solids_.end() && byMinX(*(it + 1), *it)) {
        const auto to = std::lower_bound(it + 1, solids_.end(), *it, byMinX);
        std::rotate(it, it + 1, to);
        renumber(solids_, Collider::ColdList::Solid, index, static_cast<std::size_t>(to - begin));
    }
}

void Physics::refreshHot() {
    movers_.clear();
    for (std::size_t i = 0; i < hot_.size(); ++i) {
        prefetchAhead(hot_, i);
        Collider& c = *hot_[i];
        if (!c.object().activeInHierarchy() || !c.participating()) continue; // the cheap test first
        const WorldShape& shape = c.worldShape();
        if (measurable(shape.bounds)) movers_.push_back({shape, &c, c.body()});
    }
}

// The movers go into a grid over x and z, rebuilt each step: cells at least as wide as the widest
// mover and about one mover to a cell, each mover in the cell of its low corner. A trigger looks in
// the cells that the low corners of the movers reaching it can be in.
void Physics::gridMovers() {
    Vec3 low{std::numeric_limits<float>::infinity()}, high{-std::numeric_limits<float>::infinity()};
    Vec3 widest{0.0f};
    for (const Mover& m : movers_) {
        low = glm::min(low, m.shape.bounds.min);
        high = glm::max(high, m.shape.bounds.min);
        widest = glm::max(widest, m.shape.bounds.max - m.shape.bounds.min);
    }
    const float count = static_cast<float>(movers_.size());
    const float spanX = high.x - low.x, spanZ = high.z - low.z;
    grid_.origin = low;
    grid_.reach = widest;
    grid_.cell = std::max({widest.x, widest.z, std::sqrt(spanX * spanZ / count),
                           std::max(spanX, spanZ) / (2.0f * count), 1e-3f});
    // At most about five cells a mover; far-flung numbers get one cell for all.
    const bool finite = std::isfinite(grid_.cell);
    grid_.columns = finite ? static_cast<std::size_t>(spanX / grid_.cell) + 1 : 1;
    grid_.rows = finite ? static_cast<std::size_t>(spanZ / grid_.cell) + 1 : 1;
    // Counting sort of the movers by cell.
    grid_.start.assign(grid_.columns * grid_.rows + 1, 0);
    for (const Mover& m : movers_) ++grid_.start[cellOf(m.shape.bounds.min.x, m.shape.bounds.min.z) + 1];
    for (std::size_t c = 1; c < grid_.start.size(); ++c) grid_.start[c] += grid_.start[c - 1];
    grid_.fill.assign(grid_.start.begin(), grid_.start.end() - 1);
    grid_.movers.resize(movers_.size());
    for (std::uint32_t i = 0; i < movers_.size(); ++i)
        grid_.movers[grid_.fill[cellOf(movers_[i].shape.bounds.min.x, movers_[i].shape.bounds.min.z)]++] = i;
}

std::size_t Physics::cellIndex(float v, float origin, std::size_t cells) const {
    const float t = (v - origin) / grid_.cell;
    if (!(t >= 0.0f)) return 0;
    if (t >= static_cast<float>(cells - 1)) return cells - 1;
    return static_cast<std::size_t>(t);
}

std::size_t Physics::cellOf(float x, float z) const {
    return cellIndex(z, grid_.origin.z, grid_.rows) * grid_.columns +
           cellIndex(x, grid_.origin.x, grid_.columns);
}

template <class Visit> void Physics::moversNear(const Bounds& b, Visit visit) const {
    const std::size_t x0 = cellIndex(b.min.x - grid_.reach.x, grid_.origin.x, grid_.columns);
    const std::size_t x1 = cellIndex(b.max.x, grid_.origin.x, grid_.columns);
    const std::size_t z0 = cellIndex(b.min.z - grid_.reach.z, grid_.origin.z, grid_.rows);
    const std::size_t z1 = cellIndex(b.max.z, grid_.origin.z, grid_.rows);
    for (std::size_t z = z0; z <= z1; ++z) {
        const std::size_t row = z * grid_.columns;
        for (std::uint32_t k = grid_.start[row + x0]; k < grid_.start[row + x1 + 1]; ++k) {
            const Mover& m = movers_[grid_.movers[k]];
            if (b.overlaps(m.shape.bounds)) visit(m);
        }
    }
}

void Physics::findPairs() {
    found_.clear();
    if (movers_.empty()) return;
    gridMovers();
    auto pair = [&](Collider* a, Collider* b) {
        if (a->id_ > b->id_) std::swap(a, b);
        found_.push_back({(std::uint64_t(a->id_) << 32) | b->id_, a, b});
    };
    // Static triggers: only those a mover reaches are looked at more closely.
    for (const Placed& t : staticTriggers_)
        moversNear(t.bounds(), [&](const Mover& m) {
            if (t.collider->participating() && overlaps(t.shape, m.shape)) pair(t.collider, m.collider);
        });
    // Triggers of moving bodies meet the colliders of other bodies.
    for (const Mover& t : movers_) {
        if (!t.collider->isTrigger) continue;
        moversNear(t.shape.bounds, [&](const Mover& m) {
            if (m.body == t.body) return;
            // Two triggers of moving bodies find each other: count the pair once.
            if (m.collider->isTrigger && t.collider->id_ > m.collider->id_) return;
            if (overlaps(t.shape, m.shape)) pair(t.collider, m.collider);
        });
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
    // By index: a callback may add scripts to the object.
    for (std::size_t k = 0; k < o.scripts().size(); ++k) {
        if (!o.activeInHierarchy() || o.destroyed()) return;
        Script* script = o.scripts()[k];
        if (!script->created()) continue;
        if (event == kEnter)
            o.world().contain(*script, "trigger enter", [&] { script->onTriggerEnter(other); });
        else if (event == kStay)
            o.world().contain(*script, "trigger stay", [&] { script->onTriggerStay(other); });
        else
            o.world().contain(*script, "trigger exit", [&] { script->onTriggerExit(other); });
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
    auto take = [&](const Placed& s) {
        if (s.bounds().overlaps(wide) && !s.collider->isTrigger && s.collider->participating())
            near_.push_back(s.shape);
    };
    // Static solids near by their indexed place and shape.
    const float from = wide.min.x - kWide;
    auto it = std::lower_bound(solids_.begin(), solids_.end(), from,
                               [](const Placed& s, float x) { return s.bounds().min.x < x; });
    for (; it != solids_.end() && it->bounds().min.x <= wide.max.x; ++it) take(*it);
    for (const Placed& s : wideSolids_) take(s);
    // Solid colliders of other moving bodies, wherever they are, measured now.
    for (Collider* c : hot_) {
        if (c->isTrigger || !c->object().activeInHierarchy() || !c->participating() || c->body() == body)
            continue;
        const WorldShape& shape = c->worldShape();
        if (shape.bounds.overlaps(wide)) near_.push_back(shape);
    }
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

// --- casts ---------------------------------------------------------------------------------------

namespace {

// Where a ray o + t d (t in 0..1) first enters a shape grown by `radius`; a negative value when it
// misses, or when it starts inside (a sweep from inside a solid is not stopped by it).
float entryOf(const WorldShape& s, const Vec3& o, const Vec3& d, float radius) {
    switch (s.kind) {
    case ColliderKind::Box: {
        // Slabs in the box's own axes.
        float enter = 0.0f, leave = 1.0f;
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            const float half = s.half[i] + radius;
            const float start = glm::dot(o - s.center, s.axes[i]);
            const float along = glm::dot(d, s.axes[i]);
            if (std::abs(start) > half) inside = false;
            if (std::abs(along) < 1e-9f) {
                if (std::abs(start) > half) return -1.0f;
                continue;
            }
            float t0 = (-half - start) / along, t1 = (half - start) / along;
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
            if (enter > leave) return -1.0f;
        }
        return inside ? -1.0f : enter;
    }
    case ColliderKind::Sphere: {
        const float r = s.radius + radius;
        const Vec3 m = o - s.center;
        const float c = glm::dot(m, m) - r * r;
        if (c <= 0.0f) return -1.0f;
        const float a = glm::dot(d, d), b = glm::dot(m, d);
        const float disc = b * b - a * c;
        if (a < 1e-12f || disc < 0.0f) return -1.0f;
        const float t = (-b - std::sqrt(disc)) / a;
        return t >= 0.0f && t <= 1.0f ? t : -1.0f;
    }
    case ColliderKind::Capsule: {
        // A cylinder between the ends, then the end spheres.
        const float r = s.radius + radius;
        const Vec3 axis = s.b - s.a, m = o - s.a;
        const float axis2 = glm::dot(axis, axis);
        {
            const float along = axis2 > 0.0f ? std::clamp(glm::dot(m, axis) / axis2, 0.0f, 1.0f) : 0.0f;
            const Vec3 q = s.a + axis * along;
            if (glm::dot(o - q, o - q) <= r * r) return -1.0f;
        }
        float best = -1.0f;
        if (axis2 > 1e-12f) {
            const float md = glm::dot(m, axis), nd = glm::dot(d, axis);
            const float a = axis2 * glm::dot(d, d) - nd * nd;
            const float k = axis2 * glm::dot(m, d) - md * nd;
            const float c = axis2 * (glm::dot(m, m) - r * r) - md * md;
            const float disc = k * k - a * c;
            if (std::abs(a) > 1e-12f && disc >= 0.0f) {
                const float t = (-k - std::sqrt(disc)) / a;
                const float y = md + t * nd;
                if (t >= 0.0f && t <= 1.0f && y >= 0.0f && y <= axis2) best = t;
            }
        }
        for (const Vec3& end : {s.a, s.b}) {
            WorldShape cap;
            cap.kind = ColliderKind::Sphere;
            cap.center = end;
            cap.radius = s.radius;
            const float t = entryOf(cap, o, d, radius);
            if (t >= 0.0f && (best < 0.0f || t < best)) best = t;
        }
        return best;
    }
    }
    return -1.0f;
}

} // namespace

template <class Visit>
void Physics::eachSolidIn(const Bounds& region, const SceneObject* ignoreBody, bool evenSwitchedOff,
                          Visit visit) {
    syncIndex();
    auto there = [&](const Collider& c) {
        return c.participating() ||
               (evenSwitchedOff && c.object().activeInHierarchy() && !c.object().destroyed());
    };
    // Static solids by their indexed place and shape; the other moving bodies' measured now.
    auto test = [&](const Placed& s) {
        if (s.bounds().overlaps(region) && !s.collider->isTrigger && there(*s.collider))
            visit(*s.collider, s.shape);
    };
    auto it = std::lower_bound(solids_.begin(), solids_.end(), region.min.x - kWide,
                               [](const Placed& s, float x) { return s.bounds().min.x < x; });
    for (; it != solids_.end() && it->bounds().min.x <= region.max.x; ++it) test(*it);
    for (const Placed& s : wideSolids_) test(s);
    eachBodySolidIn(region, ignoreBody, evenSwitchedOff, visit);
}

template <class Visit>
void Physics::eachBodySolidIn(const Bounds& region, const SceneObject* ignoreBody, bool evenSwitchedOff,
                              Visit visit) {
    for (Collider* c : hot_) {
        // A hidden object's colliders count in no way (the cheap test first: many bodies wait hidden).
        if (!c->object().activeInHierarchy()) continue;
        const bool there = c->participating() ||
                           (evenSwitchedOff && c->object().activeInHierarchy() && !c->object().destroyed());
        if (c->isTrigger || !there || (ignoreBody && c->body() == ignoreBody)) continue;
        const WorldShape& shape = c->worldShape();
        if (shape.bounds.overlaps(region)) visit(*c, shape);
    }
}

template <class Visit>
void Physics::eachSolidOnSweep(const Vec3& from, const Vec3& to, float radius, const SceneObject* ignoreBody,
                               bool evenSwitchedOff, Visit visit) {
    const Vec3 d = to - from;
    const Bounds sweep{glm::min(from, to) - Vec3(radius), glm::max(from, to) + Vec3(radius)};
    eachSolidIn(sweep, ignoreBody, evenSwitchedOff, [&](Collider& c, const WorldShape& shape) {
        const float t = entryOf(shape, from, d, radius);
        if (t >= 0.0f) visit(c, t);
    });
}

Physics::CastHit Physics::cast(const Vec3& from, const Vec3& to, float radius,
                               const SceneObject* ignoreBody) {
    CastHit hit;
    eachSolidOnSweep(from, to, radius, ignoreBody, false, [&](Collider& c, float t) {
        if (t < hit.fraction) hit = {t, &c};
    });
    return hit;
}

void Physics::castAll(const Vec3& from, const Vec3& to, float radius, const SceneObject* ignoreBody,
                      std::vector<Collider*>& hits) {
    hits.clear();
    eachSolidOnSweep(from, to, radius, ignoreBody, true, [&](Collider& c, float) { hits.push_back(&c); });
}

// Only the moving bodies' colliders can have a body: every static one was indexed without.
void Physics::castAllBodies(const Vec3& from, const Vec3& to, float radius, const SceneObject* ignoreBody,
                            std::vector<Collider*>& hits) {
    hits.clear();
    syncIndex();
    const Vec3 d = to - from;
    const Bounds sweep{glm::min(from, to) - Vec3(radius), glm::max(from, to) + Vec3(radius)};
    eachBodySolidIn(sweep, ignoreBody, true, [&](Collider& c, const WorldShape& shape) {
        if (entryOf(shape, from, d, radius) >= 0.0f) hits.push_back(&c);
    });
}

void Physics::solidsNear(const Vec3& centre, float radius, const SceneObject* ignoreBody,
                         std::vector<Collider*>& hits) {
    WorldShape ball;
    ball.kind = ColliderKind::Sphere;
    ball.center = centre;
    ball.radius = radius;
    ball.bounds = {centre - Vec3(radius), centre + Vec3(radius)};
    eachSolidIn(ball.bounds, ignoreBody, true, [&](Collider& c, const WorldShape& shape) {
        if (overlaps(ball, shape)) hits.push_back(&c);
    });
}

} // namespace engine
