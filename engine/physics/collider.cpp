// Collider shapes in world space, their registration with the physics, and the overlap tests.
//
// Sections: world transform · shapes · moving bodies · overlap tests
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace engine {

// --- world transform -----------------------------------------------------------------------------

namespace {

// An object's world placement as position, rotation and per-axis scale (shear from a non-uniform
// scale above a rotation is dropped, as a collider cannot shear).
struct Placement {
    Vec3 position{0.0f};
    Quat rotation = kIdentityRotation;
    Vec3 scale{1.0f};
};

// Climbs from the object to the root, applying each parent's scale, then rotation, then position
// to the result so far; another order would put the child elsewhere. A child at local x 1 under an
// unrotated parent at x 10 with scale 2 lands at 10 + 2 * 1 = 12.
Placement placementOf(const SceneObject& o) {
    Placement p{o.localPosition(), o.localRotation(), o.localScale()};
    for (const SceneObject* up = o.parent(); up; up = up->parent()) {
        p.position = up->localPosition() + up->localRotation() * (up->localScale() * p.position);
        p.rotation = up->localRotation() * p.rotation;
        p.scale = up->localScale() * p.scale;
    }
    return p;
}

// Each world axis gathers the absolute share of all three half extents, so the result encloses the
// box at any rotation. Half extents 2, 1, 1 turned 45 degrees about y reach 0.71 * 2 + 0.71 * 1,
// about 2.1, along x.
Bounds boxBounds(const Vec3& c, const glm::mat3& axes, const Vec3& half) {
    const Vec3 extent = glm::abs(axes[0]) * half.x + glm::abs(axes[1]) * half.y + glm::abs(axes[2]) * half.z;
    return {c - extent, c + extent};
}

} // namespace

// --- shapes --------------------------------------------------------------------------------------

Collider::~Collider() {
    // Null when the collider was never attached, or when the physics went first, as its destructor
    // clears this pointer in every collider still registered.
    if (world_) world_->physics().remove(*this);
}

void Collider::onAttach() {
    world_ = &object().world();
    world_->physics().add(*this);
}

void Collider::onParentChanged() {
    world_->physics().bodiesChanged();
}

bool Collider::participating() const {
    return world_ && enabled() && object().activeInHierarchy() && !object().destroyed();
}

// Measured again only when the object (or one above it) moved or the collider's own numbers changed:
// the physics asks for the shapes of the moving bodies many times a frame.
const WorldShape& Collider::worldShape() const {
    const LocalShape local = localShape();
    const std::uint64_t placement = world_ ? object().placementVersion() : 0;
    if (world_ && hasMeasured_ && measuredAt_ == placement && local == measuredLocal_) return measured_;
    WorldShape& s = measured_;
    s = WorldShape{};
    s.kind = local.kind;
    s.center = local.center;
    s.half = local.half;
    s.radius = local.radius;
    if (!world_) return s; // kept as not measured: asked again, it is built again
    measuredLocal_ = local;
    measuredAt_ = placement;
    hasMeasured_ = true;
    const Placement p = placementOf(object());
    const glm::mat3 rot = glm::mat3_cast(p.rotation);
    const Vec3 scale = glm::abs(p.scale);
    s.center = p.position + rot * (p.scale * s.center);
    switch (s.kind) {
    case ColliderKind::Box:
        s.axes = rot;
        s.half = s.half * scale;
        s.bounds = boxBounds(s.center, s.axes, s.half);
        break;
    case ColliderKind::Sphere:
        s.radius *= std::max({scale.x, scale.y, scale.z});
        s.bounds = {s.center - Vec3(s.radius), s.center + Vec3(s.radius)};
        break;
    case ColliderKind::Capsule: {
        // The segment runs along local y; the radius grows with the larger of the other two scales.
        const float halfSegment = std::max(0.0f, s.half.y * scale.y - s.radius * std::max(scale.x, scale.z));
        s.radius *= std::max(scale.x, scale.z);
        const Vec3 up = rot[1];
        s.a = s.center - up * halfSegment;
        s.b = s.center + up * halfSegment;
        s.bounds = {glm::min(s.a, s.b) - Vec3(s.radius), glm::max(s.a, s.b) + Vec3(s.radius)};
        break;
    }
    }
    return s;
}

namespace {
// A box collider, and a mesh collider as the box of its bounds.
LocalShape boxShape(const Vec3& center, const Vec3& size) {
    return {ColliderKind::Box, center, glm::abs(size) * 0.5f, 0.0f};
}
} // namespace

LocalShape BoxCollider::localShape() const {
    return boxShape(center, size);
}

LocalShape MeshCollider::localShape() const {
    return boxShape(center, size);
}

LocalShape SphereCollider::localShape() const {
    return {ColliderKind::Sphere, center, Vec3{0.0f}, std::abs(radius)};
}

LocalShape CapsuleCollider::localShape() const {
    return {ColliderKind::Capsule, center, Vec3(0.0f, std::abs(height) * 0.5f, 0.0f), std::abs(radius)};
}

// The answer, null for static geometry included, is cached until the physics' body version or the
// object's direct parent changes. Code that adds or removes a moving body must therefore go
// through announce or withdraw, or this may return an outdated owner.
SceneObject* Collider::body() const {
    if (!world_) return nullptr;
    const Physics& physics = world_->physics();
    SceneObject& self = object();
    if (bodyVersion_ == physics.bodyVersion() && bodyParent_ == self.parent()) return body_;
    body_ = nullptr;
    // Starts at the collider's own object, so the nearest body wins over one further up.
    // MovingBody is not a Component, hence the dynamic_cast across to it.
    for (SceneObject* o = &self; o && !body_; o = o->parent())
        for (const auto& c : o->components())
            if (dynamic_cast<const MovingBody*>(c.get())) {
                body_ = o;
                break;
            }
    bodyVersion_ = physics.bodyVersion();
    bodyParent_ = self.parent();
    return body_;
}

// --- moving bodies -------------------------------------------------------------------------------

void MovingBody::announce(Component& self) {
    self.world().physics().bodiesChanged();
}

// Takes the world from the caller, as this runs during destruction; null means the body was never
// attached and there is nothing to report.
void MovingBody::withdraw(Component&, World* world) {
    if (world) world->physics().bodiesChanged();
}

KinematicBody::~KinematicBody() {
    withdraw(*this, world_);
}

void KinematicBody::onAttach() {
    world_ = &world();
    announce(*this);
}

// --- overlap tests -------------------------------------------------------------------------------

namespace {

// The closest point of a box (centre, axes, half extents) to a point.
Vec3 closestOnBox(const WorldShape& box, const Vec3& p) {
    const Vec3 d = p - box.center;
    Vec3 q = box.center;
    for (int i = 0; i < 3; ++i) {
        // Clamping along each axis leaves a point inside the box where it is, so its distance
        // comes out as zero. With half extent 2, a point 5 along the axis is pulled back to 2.
        const float t = std::clamp(glm::dot(d, box.axes[i]), -box.half[i], box.half[i]);
        q += box.axes[i] * t;
    }
    return q;
}

float distanceToBoxSquared(const WorldShape& box, const Vec3& p) {
    const Vec3 q = closestOnBox(box, p);
    return glm::dot(p - q, p - q);
}

// The squared distance between two segments.
float segmentsDistanceSquared(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    // Zero-length segments stand for spheres. They are handled apart because the divisions by a
    // and e below would otherwise be by zero.
    if (a <= 1e-12f && e <= 1e-12f) return glm::dot(r, r);
    if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2), denom = a * e - b * b;
            // Parallel segments have no single closest pair, so s starts at 0 and t is derived
            // from it.
            s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t leaves its segment it is pinned to that end, and s must be solved again for
            // the pinned point; keeping the old s could overstate the distance.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vec3 diff = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(diff, diff);
}

// Whether a segment comes within `radius` of a box: the distance along the segment is convex, so a
// golden-section search finds its least value. The least value found only falls as the search goes
// on, so it stops at the first point within reach; and a segment whose middle is further from the box
// than half its length and the radius (and a little) has no point within reach, as a point's distance
// to a box changes no faster than the point moves; nor has one that lies out of reach seen along the
// box's own axes. Either way the answer is the whole search's.
bool segmentWithinOfBox(const Vec3& a, const Vec3& b, const WorldShape& box, float radius) {
    const float reach2 = radius * radius;
    const float outOfReach = radius * 1.001f + 1e-4f; // past the search's rounding
    const float halfLength = 0.5f * glm::distance(a, b);
    if (std::sqrt(distanceToBoxSquared(box, (a + b) * 0.5f)) - halfLength > outOfReach) return false;
    // Along each of the box's axes, the gap between the segment's extent and the box's: every point
    // of the segment is at least that far out along each, so at least as far as all of them make.
    float gaps2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float ta = glm::dot(a - box.center, box.axes[i]), tb = glm::dot(b - box.center, box.axes[i]);
        const float gap = std::max({0.0f, std::min(ta, tb) - box.half[i], -box.half[i] - std::max(ta, tb)});
        gaps2 += gap * gap;
    }
    if (gaps2 > outOfReach * outOfReach) return false;
    float lo = 0.0f, hi = 1.0f;
    constexpr float g = 0.6180340f;
    float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    float f1 = distanceToBoxSquared(box, a + (b - a) * x1), f2 = distanceToBoxSquared(box, a + (b - a) * x2);
    for (int i = 0; i < 24 && f1 > 0.0f && f2 > 0.0f && std::min(f1, f2) > reach2; ++i) {
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = distanceToBoxSquared(box, a + (b - a) * x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = distanceToBoxSquared(box, a + (b - a) * x2);
        }
    }
    return std::min({f1, f2, distanceToBoxSquared(box, a), distanceToBoxSquared(box, b)}) <= reach2;
}

// Separating axes of two oriented boxes.
bool boxesOverlap(const WorldShape& x, const WorldShape& y) {
    glm::mat3 r, absR;
    const Vec3 d = y.center - x.center;
    const Vec3 t{glm::dot(d, x.axes[0]), glm::dot(d, x.axes[1]), glm::dot(d, x.axes[2])};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(x.axes[i], y.axes[j]);
            // The small margin covers nearly parallel edges, whose cross product is close to zero
            // and would make the edge tests below decide on rounding noise. It leans towards
            // reporting an overlap.
            absR[i][j] = std::abs(r[i][j]) + 1e-6f;
        }
    // Face normals of x. Two unit cubes 1.2 apart along x give 1.2 > 0.5 + 0.5, a gap, so they are
    // separate.
    for (int i = 0; i < 3; ++i) {
        const float ry = y.half[0] * absR[i][0] + y.half[1] * absR[i][1] + y.half[2] * absR[i][2];
        if (std::abs(t[i]) > x.half[i] + ry) return false;
    }
    // Face normals of y, with the centre offset carried over from x's axes through r.
    for (int j = 0; j < 3; ++j) {
        const float rx = x.half[0] * absR[0][j] + x.half[1] * absR[1][j] + x.half[2] * absR[2][j];
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(tj) > rx + y.half[j]) return false;
    }
    // Cross products of one edge from each box, which catch boxes that pass edge to edge with no
    // face normal between them. The axes are not normalized, as both sides of the comparison scale
    // alike.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float rx = x.half[i1] * absR[i2][j] + x.half[i2] * absR[i1][j];
            const float ry = y.half[j1] * absR[i][j2] + y.half[j2] * absR[i][j1];
            const float tij = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::abs(tij) > rx + ry) return false;
        }
    return true;
}

} // namespace

bool overlaps(const WorldShape& x, const WorldShape& y) {
    if (!x.bounds.overlaps(y.bounds)) return false;
    using K = ColliderKind;
    if (x.kind == K::Box && y.kind == K::Box) return boxesOverlap(x, y);
    if (x.kind == K::Box || y.kind == K::Box) {
        const WorldShape& box = x.kind == K::Box ? x : y;
        const WorldShape& round = x.kind == K::Box ? y : x;
        if (round.kind == K::Sphere)
            return distanceToBoxSquared(box, round.center) <= round.radius * round.radius;
        return segmentWithinOfBox(round.a, round.b, box, round.radius);
    }
    // Spheres are capsules whose segment is a point.
    const Vec3 xa = x.kind == K::Sphere ? x.center : x.a, xb = x.kind == K::Sphere ? x.center : x.b;
    const Vec3 ya = y.kind == K::Sphere ? y.center : y.a, yb = y.kind == K::Sphere ? y.center : y.b;
    const float reach = x.radius + y.radius;
    return segmentsDistanceSquared(xa, xb, ya, yb) <= reach * reach;
}

} // namespace engine
