#pragma once
// Colliders: box, sphere, capsule and mesh shapes on scene objects, following their object's world
// transform (scale and rotation included). A trigger collider is a volume that reports contacts; a
// solid one blocks the character controller and the vehicle. Moving bodies (the controllers, the
// navigation agent, objects carrying a KinematicBody) own the colliders on their object and below;
// trigger contacts happen only between a trigger and a collider of a moving body. The physics itself
// (stepping, contacts, blocking queries) is in physics.h.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T> class Binder;
class World;

// An axis-aligned box in world space.
struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    bool overlaps(const Bounds& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

enum class ColliderKind { Box, Sphere, Capsule };

// A collider's shape in world space: an oriented box, a sphere, or a capsule (a segment with a radius).
struct WorldShape {
    ColliderKind kind = ColliderKind::Box;
    Vec3 center{0.0f};
    glm::mat3 axes{1.0f}; // box: its local x, y, z in world space, unit length
    Vec3 half{0.0f};      // box: half extents along those axes
    float radius = 0.0f;  // sphere, capsule
    Vec3 a{0.0f};         // capsule: the ends of its segment
    Vec3 b{0.0f};
    Bounds bounds;
};

// A collider's own numbers, in its object's local space: what its world shape is measured from.
struct LocalShape {
    ColliderKind kind = ColliderKind::Box;
    Vec3 center{0.0f};
    Vec3 half{0.0f};     // box: half extents; capsule: half its length along y
    float radius = 0.0f; // sphere, capsule
    bool operator==(const LocalShape&) const = default;
};

// Whether two world shapes overlap (touching counts).
bool overlaps(const WorldShape& a, const WorldShape& b);

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0.0f}; // in the object's local space

    virtual ColliderKind kind() const = 0;
    // The shape and bounds in world space now.
    const WorldShape& worldShape() const;
    const Bounds& bounds() const { return worldShape().bounds; }
    // True while it takes part in physics: enabled, and its object active in the hierarchy.
    bool participating() const;
    // The moving body that owns this collider (its object or the nearest one above it carrying a
    // moving body), or none for static geometry.
    SceneObject* body() const;

protected:
    Collider() = default;
    void onAttach() override;
    void onParentChanged() override;
    // The shape in the object's local space, before its world transform.
    virtual LocalShape localShape() const = 0;

private:
    friend class Physics;
    World* world_ = nullptr; // set once attached
    std::uint32_t id_ = 0;   // unique within the physics; pairs are keyed by it
    std::size_t slot_ = 0;   // its place in the physics' registry
    // The world shape as last measured, for the local shape and object placement it was measured at.
    mutable WorldShape measured_;
    mutable LocalShape measuredLocal_;
    mutable std::uint64_t measuredAt_ = 0;
    mutable bool hasMeasured_ = false;
    mutable SceneObject* body_ = nullptr;
    mutable SceneObject* bodyParent_ = nullptr; // the parent seen when body_ was found
    mutable std::uint32_t bodyVersion_ = 0;     // the physics' body version when body_ was found
    // A static collider's place in the physics' indexes.
    enum class ColdList : std::uint8_t { None, Solid, WideSolid, Trigger };
    ColdList coldList_ = ColdList::None;
    std::size_t coldSlot_ = 0;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};
    ColliderKind kind() const override { return ColliderKind::Box; }
    static void bind(Binder<BoxCollider>& b);

protected:
    LocalShape localShape() const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    ColliderKind kind() const override { return ColliderKind::Sphere; }
    static void bind(Binder<SphereCollider>& b);

protected:
    LocalShape localShape() const override;
};

// Upright along the object's local y: `height` is the whole length, end caps included.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    ColliderKind kind() const override { return ColliderKind::Capsule; }
    static void bind(Binder<CapsuleCollider>& b);

protected:
    LocalShape localShape() const override;
};

// A mesh's collider is the box of the mesh's bounds.
class MeshCollider : public Collider {
public:
    Vec3 size{1.0f};
    ColliderKind kind() const override { return ColliderKind::Box; }
    static void bind(Binder<MeshCollider>& b);

protected:
    LocalShape localShape() const override;
};

// The mark of a moving body. The character controller, the vehicle and the navigation agent carry
// it; a KinematicBody puts it on any other object moved by code (tweens, sequences).
class MovingBody {
public:
    virtual ~MovingBody() = default;

protected:
    // Every moving body calls these from its onAttach and its destructor.
    static void announce(Component& self);
    static void withdraw(Component& self, World* world);
};

class KinematicBody : public Component, public MovingBody {
public:
    ~KinematicBody() override;
    static void bind(Binder<KinematicBody>&) {}

protected:
    void onAttach() override;

private:
    World* world_ = nullptr;
};

} // namespace engine
