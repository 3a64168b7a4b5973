#pragma once
// Trigger physics: the world's colliders, stepped at a fixed 0.02 s. Each step finds the pairs of a
// trigger volume and a collider of a moving body that overlap and calls enter / stay / exit on the
// scripts of both objects; static geometry raises none, and a collider that is disabled or whose
// object is inactive takes part in nothing (and raises no exit). It also answers the blocking
// queries of the controllers: a body shape moved through the solid colliders slides along them.
//
// Sections of physics.cpp: registry · step (static indexes, movers, grid, pairs, calls) · movement ·
// casts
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

    // The first solid collider met by a sphere of `radius` swept from `from` to `to`, as the fraction
    // of the way it got (1 and no collider when nothing is in the way). Triggers, the colliders of
    // `ignoreBody` and a solid that the sweep starts inside never count.
    struct CastHit {
        float fraction = 1.0f;
        Collider* collider = nullptr;
    };
    CastHit cast(const Vec3& from, const Vec3& to, float radius, const SceneObject* ignoreBody);
    // Every solid collider that such a sweep meets, into `hits` (cleared first, in no order). This and
    // solidsNear ask what stands in a view rather than what blocks: a solid switched off (an open
    // door's) counts while its object is active.
    void castAll(const Vec3& from, const Vec3& to, float radius, const SceneObject* ignoreBody,
                 std::vector<Collider*>& hits);
    // The colliders of moving bodies among those (what castAll finds with a body), in the same order.
    void castAllBodies(const Vec3& from, const Vec3& to, float radius, const SceneObject* ignoreBody,
                       std::vector<Collider*>& hits);
    // Every solid collider within `radius` of `centre`, added to `hits` (not cleared).
    void solidsNear(const Vec3& centre, float radius, const SceneObject* ignoreBody,
                    std::vector<Collider*>& hits);

    // --- registry (colliders and bodies call these) -------------------------------------------
    void add(Collider& collider);
    void remove(Collider& collider);
    // A moving body appeared or went away: colliders find their body again.
    void bodiesChanged() { ++bodyVersion_; }
    std::uint32_t bodyVersion() const { return bodyVersion_; }
    std::size_t colliderCount() const { return colliders_.size(); }
    // Pairs in contact after the last step (for tests and the inspector).
    std::size_t contactCount() const { return contacts_.size(); }

    // Static colliders (no moving body) are measured and indexed by place when colliders or bodies
    // come or go, and again as soon as code moves one (its object or one above it); a change to a
    // static collider's size or trigger flag is seen at the next of those. Every query and step
    // brings the index up to date first, so a door turning in place blocks as it stands.
    static constexpr float kNear = 2.0f;
    static constexpr float kWide = 8.0f; // solids wider than this along x are always looked at

private:
    // A static collider as it was last measured.
    struct Placed {
        Collider* collider;
        WorldShape shape;
        const Bounds& bounds() const { return shape.bounds; }
    };
    // A collider of a moving body as this step measured it.
    struct Mover {
        WorldShape shape;
        Collider* collider;
        SceneObject* body;
    };
    // The movers by cell of a grid over x and z (see gridMovers).
    struct Grid {
        Vec3 origin{0.0f};
        Vec3 reach{0.0f}; // the widest mover along each axis
        float cell = 1.0f;
        std::size_t columns = 1, rows = 1;
        std::vector<std::uint32_t> start;  // per cell, its first entry in movers; one more at the end
        std::vector<std::uint32_t> fill;   // the counting sort's cursor per cell
        std::vector<std::uint32_t> movers; // indexes into movers_, by cell
    };
    struct Pair {
        std::uint64_t key; // lower id << 32 | higher id
        Collider* a;       // lower id
        Collider* b;
        friend bool operator<(const Pair& x, const Pair& y) { return x.key < y.key; }
    };

    void fullPass();
    static void renumber(std::vector<Placed>& list, Collider::ColdList kind, std::size_t from,
                         std::size_t to);
    static void watchPlacement(const Collider& collider);
    void syncIndex();
    void reindexBelow(const SceneObject& moved);
    static Collider::ColdList coldListOf(const Collider& collider, const Bounds& bounds);
    std::vector<Placed>& listOf(Collider::ColdList list);
    void reindex(Collider& collider);
    void reposition(std::size_t index);
    void refreshHot();
    void gridMovers();
    std::size_t cellIndex(float v, float origin, std::size_t cells) const;
    std::size_t cellOf(float x, float z) const;
    template <class Visit> void moversNear(const Bounds& bounds, Visit visit) const;
    void findPairs();
    void dispatch();
    static void tell(Collider& self, Collider& other, int event);
    void gatherNear(const Bounds& region, const SceneObject* body);
    Vec3 pushOut(const WorldShape& mover) const;
    template <class Visit>
    void eachSolidIn(const Bounds& region, const SceneObject* ignoreBody, bool evenSwitchedOff, Visit visit);
    // Those of the solids that belong to moving bodies (the index up to date already).
    template <class Visit>
    void eachBodySolidIn(const Bounds& region, const SceneObject* ignoreBody, bool evenSwitchedOff,
                         Visit visit);
    template <class Visit>
    void eachSolidOnSweep(const Vec3& from, const Vec3& to, float radius, const SceneObject* ignoreBody,
                          bool evenSwitchedOff, Visit visit);

    World& world_;
    std::vector<Collider*> colliders_;  // registry; a collider knows its slot
    bool registryChanged_ = true;       // or a static collider changed list
    std::uint32_t passBodyVersion_ = 0; // the body version at the last full pass
    // Hot: the colliders of moving bodies, measured every step.
    std::vector<Collider*> hot_;
    std::vector<Mover> movers_;
    Grid grid_;
    // Static: solids by bounds.min.x, the wide ones, and the triggers; each knows its list and slot.
    std::vector<Placed> solids_, wideSolids_, staticTriggers_;
    std::vector<SceneObject*> moved_; // objects holding static colliders that moved, from the world
    std::vector<WorldShape> near_;    // a query's solids, measured now
    std::vector<Pair> contacts_, found_, enters_, stays_, exits_;
    std::uint32_t nextId_ = 1;
    std::uint32_t bodyVersion_ = 1;
};

} // namespace engine
