// Trigger physics and the blocking queries of the controllers.
//
// Sections: registry · step (shapes, broadphase, pairs, calls) · movement
//
// A step refreshes the world shape of every collider that takes part, keeps the entries sorted by
// the low x of their bounds (an insertion sort: objects barely move between steps, so it is near
// linear) and sweeps them once: a trigger is tested only against the colliders of moving bodies
// whose x range it meets, so static geometry costs its shape update and nothing more. Nothing is
// allocated once the vectors have grown to the scene's size.
#include "engine/physics/physics.h"

#include <algorithm>
#include <array>
#include <cmath>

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
    colliders_.push_back(&collider);
    orderStale_ = true;
    shapesStale_ = true;
}

void Physics::remove(Collider& collider) {
    auto it = std::find(colliders_.rbegin(), colliders_.rend(), &collider);
    if (it != colliders_.rend()) colliders_.erase(std::next(it).base());
    std::erase_if(contacts_, [&](const Pair& p) { return p.a == &collider || p.b == &collider; });
    orderStale_ = true;
    shapesStale_ = true;
}

// --- step ----------------------------------------------------------------------------------------

void Physics::refreshShapes() {
    entries_.resize(colliders_.size());
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        Entry& e = entries_[i];
        e.collider = c;
        e.live = c->participating();
        if (!e.live) continue;
        e.shape = c->worldShape();
        e.trigger = c->isTrigger;
        e.moving = c->body() != nullptr;
    }
    solids_.clear();
    for (std::uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].live && !entries_[i].trigger) solids_.push_back(i);
    shapesStale_ = false;
}

void Physics::sortByMinX() {
    if (orderStale_) {
        order_.resize(entries_.size());
        for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
        orderStale_ = false;
    }
    // Entries that take no part keep the key they had, so they cause no reordering.
    auto key = [&](std::uint32_t i) { return entries_[i].shape.bounds.min.x; };
    for (std::size_t i = 1; i < order_.size(); ++i) {
        const std::uint32_t moving = order_[i];
        const float k = key(moving);
        std::size_t j = i;
        for (; j > 0 && key(order_[j - 1]) > k; --j) order_[j] = order_[j - 1];
        order_[j] = moving;
    }
}

void Physics::testPair(std::uint32_t i, std::uint32_t j) {
    const Entry& x = entries_[i];
    const Entry& y = entries_[j];
    if (x.collider->body() == y.collider->body()) return; // a body's own colliders
    if (!overlaps(x.shape, y.shape)) return;
    Collider* a = x.collider;
    Collider* b = y.collider;
    if (a->id_ > b->id_) std::swap(a, b);
    found_.push_back({(std::uint64_t(a->id_) << 32) | b->id_, a, b});
}

void Physics::findPairs() {
    found_.clear();
    openTriggers_.clear();
    openMovers_.clear();
    auto closeBefore = [&](std::vector<std::uint32_t>& open, float x) {
        for (std::size_t k = 0; k < open.size();)
            if (entries_[open[k]].shape.bounds.max.x < x) {
                open[k] = open.back();
                open.pop_back();
            } else {
                ++k;
            }
    };
    for (const std::uint32_t i : order_) {
        const Entry& e = entries_[i];
        if (!e.live || !(e.trigger || e.moving)) continue;
        const float x = e.shape.bounds.min.x;
        closeBefore(openTriggers_, x);
        closeBefore(openMovers_, x);
        // A trigger meets every open mover; a mover meets the open triggers that are not movers
        // themselves (those already met it in the first list).
        if (e.trigger)
            for (const std::uint32_t m : openMovers_) testPair(i, m);
        if (e.moving)
            for (const std::uint32_t t : openTriggers_)
                if (!entries_[t].moving) testPair(t, i);
        if (e.trigger) openTriggers_.push_back(i);
        if (e.moving) openMovers_.push_back(i);
    }
    std::sort(found_.begin(), found_.end());
}

void Physics::step(float) {
    refreshShapes();
    sortByMinX();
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

Vec3 Physics::pushOut(const WorldShape& mover, const SceneObject* body) const {
    Vec3 total{0.0f};
    for (const std::uint32_t i : solids_) {
        const Entry& e = entries_[i];
        if (!e.shape.bounds.overlaps(mover.bounds)) continue;
        const Collider& c = *e.collider;
        if (!c.participating() || c.isTrigger || c.body() == body) continue;
        Vec3 push{0.0f};
        if (mover.kind == ColliderKind::Box)
            push = boxOutOf(mover, e.shape);
        else if (e.shape.kind == ColliderKind::Box)
            push = capsuleOutOfBox(mover, e.shape);
        else
            push = capsuleOutOfRound(mover, e.shape);
        // The deepest push along each horizontal direction wins, so two walls of a corner add up.
        if (std::abs(push.x) > std::abs(total.x)) total.x = push.x;
        if (std::abs(push.z) > std::abs(total.z)) total.z = push.z;
    }
    return total;
}

Vec3 Physics::moveBody(SceneObject& body, const BodyShape& shape, const Vec3& delta) {
    if (shapesStale_) refreshShapes();
    const Vec3 start = body.position();
    const Vec3 flat{delta.x, 0.0f, delta.z};
    // Small enough steps that a thin wall is never jumped.
    const float reach = shape.kind == BodyShape::Kind::Capsule
                            ? shape.radius
                            : 0.5f * std::min(std::abs(shape.size.x), std::abs(shape.size.z));
    const float stepLength = std::max(0.05f, reach * 0.5f);
    const int steps = std::clamp(static_cast<int>(std::ceil(glm::length(flat) / stepLength)), 1, 64);
    Vec3 p = start;
    for (int s = 0; s < steps; ++s) {
        p += flat / static_cast<float>(steps);
        for (int iteration = 0; iteration < 4; ++iteration) {
            const Vec3 push = pushOut(bodyWorldShape(body, shape, p), &body);
            if (glm::dot(push, push) < 1e-10f) break;
            p += push;
        }
    }
    body.setPosition(p);
    return p - start;
}

} // namespace engine
