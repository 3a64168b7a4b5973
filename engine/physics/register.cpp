// Scene-file settings of the colliders and the kinematic body mark.
#include "engine/physics/collider.h"
#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"

namespace engine {

namespace {
// The settings every collider shares: "enabled", "isTrigger", "center".
template <class T> void common(Binder<T>& b) {
    // `template` is needed because `b` depends on T; without it the `<` would parse as less-than.
    // "enabled" goes through setEnabled, so loading a value runs the same code as a switch at run
    // time, while isTrigger and center are assigned directly.
    b.template property<bool>(
         "enabled", [](const T& c) { return c.enabled(); }, [](T& c, const bool& on) { c.setEnabled(on); })
        .template property<bool>(
            "isTrigger", [](const T& c) { return c.isTrigger; },
            [](T& c, const bool& on) { c.isTrigger = on; })
        .template property<Vec3>(
            "center", [](const T& c) { return c.center; }, [](T& c, const Vec3& v) { c.center = v; });
}
} // namespace

void BoxCollider::bind(Binder<BoxCollider>& b) {
    common(b);
    // Bound as a plain member, so a write here does not itself tell Physics to index the collider
    // again.
    b.field("size", &BoxCollider::size);
}

void SphereCollider::bind(Binder<SphereCollider>& b) {
    common(b);
    b.field("radius", &SphereCollider::radius);
}

void CapsuleCollider::bind(Binder<CapsuleCollider>& b) {
    common(b);
    b.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}

// Binds a box-like `size` beside the shared settings, and no mesh.
void MeshCollider::bind(Binder<MeshCollider>& b) {
    common(b);
    b.field("size", &MeshCollider::size);
}

// Names are spelled out apart from the types, so renaming a C++ class leaves its registered name
// unchanged.
void registerPhysicsClasses(Registry& registry) {
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<MeshCollider>("MeshCollider");
    registry.add<KinematicBody>("KinematicBody");
}

} // namespace engine
