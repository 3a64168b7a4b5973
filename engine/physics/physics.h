#pragma once
// Trigger physics: the world's colliders, stepped at a fixed 0.02 s. Each step finds the pairs of a
// trigger volume and a collider of a moving body that overlap and calls enter / stay / exit on the
// scripts of both objects; static geometry raises none, and a collider that is disabled or whose
// object is inactive takes part in nothing (and raises no exit). It also answers the blocking
// queries of the controllers: a body shape moved through the solid colliders slides along them.
//
// Sections of physics.cpp: registry · world shapes · step (broadphase, pairs, calls) · movement
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collider.h"

namespace engine {

class World;
class Scene;
class SceneObject;

// The shape a controller blocks with, in its object's space: an upright capsule standing on
// `center` - (0, height / 2, 0), or a box of `size` around `center` turning with the object.
struct BodyShape {
    enum class Kind { Capsule, Box };
    Kind kind = Kind::Capsule;
    Vec3 center{0.0f, 0.9f, 0.0f};
    float radius = 0.3f;
    float height = 1.8f;
    Vec3 size{1.0f};
};

class Physics {
public:
    explicit Physics(World& world) : world_(world) {}
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // One fixed step: moves nothing itself; finds trigger contacts and calls enter / stay / exit.
    void step(float seconds);

    // Moves `body`'s world position by `delta` through the solid colliders (triggers and the body's
    // own colliders never block), sliding along what it meets; the height never changes. Returns
    // the movement made.
    Vec3 moveBody(SceneObject& body, const BodyShape& shape, const Vec3& delta);
    // Pushes the body out of any solid collider it stands in (after it turned, for a box).
    Vec3 depenetrate(SceneObject& body, const BodyShape& shape) { return moveBody(body, shape, Vec3{0.0f}); }

    // --- registry (colliders and bodies call these) -------------------------------------------
    void add(Collider& collider);
    void remove(Collider& collider);
    // A moving body appeared or went away: colliders find their body again.
    void bodiesChanged() { ++bodyVersion_; }
    std::uint32_t bodyVersion() const { return bodyVersion_; }
    std::size_t colliderCount() const { return colliders_.size(); }
    // Pairs in contact after the last step (for tests and the inspector).
    std::size_t contactCount() const { return contacts_.size(); }

    // Static solids are indexed by place, and again as soon as code moves one of them (its object
    // or one above it). A blocking query takes the solids indexed near it and measures them now, so
    // a collider resized in place blocks as it stands.
    static constexpr float kNear = 2.0f;
    static constexpr float kWide = 8.0f; // solids wider than this along x are always looked at

private:
    // A hot collider as this step measured it.
    struct Key {
        Bounds bounds;
        Collider* collider;
        SceneObject* body; // none for a trigger of static geometry
    };
    struct Solid {
        Collider* collider;
        Bounds bounds; // as last measured
    };
    struct Pair {
        std::uint64_t key; // lower id << 32 | higher id
        Collider* a;       // lower id
        Collider* b;
        friend bool operator<(const Pair& x, const Pair& y) { return x.key < y.key; }
    };

    void fullPass();
    static void renumber(std::vector<Solid>& list, std::size_t from, std::size_t to);
    static void watchPlacement(const Collider& solid);
    void syncIndex();
    void reindexBelow(const SceneObject& moved);
    void reindex(Collider& solid);
    void reposition(std::size_t index);
    void refreshHot();
    void indexMovers();
    std::size_t firstMoverFrom(float x) const;
    void findPairs();
    void dispatch();
    static void tell(Collider& self, Collider& other, int event);
    void gatherNear(const Bounds& region, const SceneObject* body);
    Vec3 pushOut(const WorldShape& mover) const;

    World& world_;
    std::vector<Collider*> colliders_;  // registry; a collider knows its slot
    bool registryChanged_ = true;       // or a collider changed between hot and cold
    std::uint32_t passBodyVersion_ = 0; // the body version at the last full pass
    // Hot: triggers and colliders of moving bodies, measured every step.
    std::vector<Collider*> hot_;
    std::vector<Key> movers_;               // live colliders of moving bodies, by bounds.min.x
    std::vector<Key> triggers_;             // live triggers
    float widestMover_ = 0.0f;              // along x
    std::vector<std::uint32_t> moverCells_; // see indexMovers()
    float cellLow_ = 0.0f, cellWidth_ = 0.0f;
    // Cold: static solids, by bounds.min.x, and the wide ones; a solid knows its slot.
    std::vector<Solid> solids_, wideSolids_;
    std::vector<SceneObject*> moved_; // objects holding solids that moved, taken from the world
    std::vector<WorldShape> near_;    // a query's solids, measured now
    std::vector<Pair> contacts_, found_, enters_, stays_, exits_;
    std::uint32_t nextId_ = 1;
    std::uint32_t bodyVersion_ = 1;
};

} // namespace engine
