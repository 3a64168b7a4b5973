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

private:
    struct Entry {
        Collider* collider;
        WorldShape shape;
        bool trigger;
        bool moving;
        bool live; // took part in the last step
    };
    struct Pair {
        std::uint64_t key; // lower id << 32 | higher id
        Collider* a;       // lower id
        Collider* b;
        friend bool operator<(const Pair& x, const Pair& y) { return x.key < y.key; }
    };

    void refreshShapes();
    void sortByMinX();
    void findPairs();
    void testPair(std::uint32_t i, std::uint32_t j);
    void dispatch();
    static void tell(Collider& self, Collider& other, int event);
    Vec3 pushOut(const WorldShape& mover, const SceneObject* body) const;

    World& world_;
    std::vector<Collider*> colliders_; // registry, in order of arrival
    std::vector<Entry> entries_;       // parallel to colliders_, refreshed every step
    std::vector<std::uint32_t> order_; // entry indexes by bounds.min.x (kept between steps)
    bool orderStale_ = true;           // the registry changed since order_ was built
    bool shapesStale_ = true;          // entries_ no longer matches the registry
    std::vector<std::uint32_t> openTriggers_, openMovers_, solids_;
    std::vector<Pair> contacts_, found_, enters_, stays_, exits_;
    std::uint32_t nextId_ = 1;
    std::uint32_t bodyVersion_ = 1;
};

} // namespace engine
