// The walkable geometry of a scene and its hash.
#include "engine/motion/nav_geometry.h"

#include <array>
#include <cmath>
#include <limits>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/script.h"
#include "engine/motion/nav_obstacle.h"
#include "engine/physics/collider.h"

namespace engine {

void TriangleSoup::box(const Vec3& center, const glm::mat3& axes, const Vec3& half) {
    const int base = vertCount();
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner = center + axes[0] * (i & 1 ? half.x : -half.x) +
                            axes[1] * (i & 2 ? half.y : -half.y) + axes[2] * (i & 4 ? half.z : -half.z);
        verts.insert(verts.end(), {corner.x, corner.y, corner.z});
    }
    static constexpr int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    auto at = [&](int i) {
        const float* v = &verts[static_cast<std::size_t>(base + i) * 3];
        return Vec3{v[0], v[1], v[2]};
    };
    // Faces in the order -x, +x, -y, +y, -z, +z: the outward side is known even for a box of no
    // thickness. A box flat along an axis is its face on the + side of that axis alone: the one on
    // the - side lies on the same cells and the faces across it have no area, so rasterising them
    // (half the work for a floor) only added a rim of unwalkable cells.
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        if (half[(axis + 1) % 3] == 0.0f || half[(axis + 2) % 3] == 0.0f) continue;
        if (half[axis] == 0.0f && face % 2 == 0) continue;
        const auto& f = faces[face];
        const Vec3 outward = axes[face / 2] * (face % 2 ? 1.0f : -1.0f);
        for (const auto& [p, q, r] :
             {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
            const Vec3 a = at(p), b = at(q), c = at(r);
            const bool flip = glm::dot(glm::cross(b - a, c - a), outward) < 0.0f;
            tris.insert(tris.end(), {base + p, base + (flip ? r : q), base + (flip ? q : r)});
        }
    }
}

namespace {

// Active by the objects' own flags: the scene has not started yet when it is collected.
bool activeChain(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (!p->activeSelf()) return false;
    return true;
}

struct Box {
    Vec3 center;
    glm::mat3 axes;
    Vec3 half;
    Vec3 extent() const {
        return glm::abs(axes[0]) * half.x + glm::abs(axes[1]) * half.y + glm::abs(axes[2]) * half.z;
    }
};

struct Boxes {
    std::vector<Box> walkable, obstacles;
};

void collect(const SceneObject& o, Boxes& out) {
    if (!o.activeSelf()) return;
    if (const auto* surface = o.get<NavSurface>(); surface && surface->enabled()) {
        const Mat4 m = o.localToWorld();
        const glm::mat3 basis{m};
        const Vec3 center = Vec3(m * glm::vec4(surface->center, 1.0f));
        glm::mat3 axes;
        Vec3 half;
        for (int i = 0; i < 3; ++i) {
            const float length = glm::length(basis[i]);
            axes[i] = length > 1e-9f ? basis[i] / length : Vec3(0.0f);
            half[i] = std::abs(surface->size[i]) * 0.5f * length;
        }
        out.walkable.push_back({center, axes, half});
    } else {
        for (const auto& c : o.components()) {
            const auto* collider = dynamic_cast<const Collider*>(c.get());
            if (!collider || !isNavObstacle(*collider)) continue;
            const WorldShape s = collider->worldShape();
            if (s.kind == ColliderKind::Box)
                out.obstacles.push_back({s.center, s.axes, s.half});
            else
                out.obstacles.push_back({s.bounds.center(), glm::mat3(1.0f), s.bounds.size() * 0.5f});
        }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) collect(o.child(i), out);
}

// FNV-1a, 64 bits.
struct Hasher {
    std::uint64_t value = 14695981039346656037ull;
    void add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            value ^= (word >> (8 * i)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
    void centimetres(float v) {
        add(static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(v * 100.0f))));
    }
    void soup(const TriangleSoup& s) {
        add(s.verts.size());
        for (float v : s.verts) centimetres(v);
        add(s.tris.size());
        for (int i : s.tris) add(static_cast<std::uint64_t>(i));
    }
};

} // namespace

bool isNavObstacle(const Collider& collider) {
    return !collider.isTrigger && collider.enabled() && !collider.body() &&
           !collider.object().get<Script>() && !collider.object().get<NavObstacle>();
}

NavGeometry collectNavGeometry(const Scene& scene) {
    Boxes boxes;
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        if (activeChain(scene.root(i))) collect(scene.root(i), boxes);
    NavGeometry out;
    if (boxes.walkable.empty()) return out;
    const float inf = std::numeric_limits<float>::infinity();
    Vec3 low{inf}, high{-inf};
    for (const Box& b : boxes.walkable) {
        out.walkable.box(b.center, b.axes, b.half);
        low = glm::min(low, b.center - b.extent());
        high = glm::max(high, b.center + b.extent());
    }
    // An obstacle away from all ground cannot change the mesh, so it is left out of the geometry
    // (and its hash): a prop placed off the walkable area does not make a bake stale.
    for (const Box& b : boxes.obstacles) {
        const Vec3 e = b.extent();
        if (b.center.x + e.x < low.x || b.center.x - e.x > high.x || b.center.z + e.z < low.z ||
            b.center.z - e.z > high.z)
            continue;
        out.obstacles.box(b.center, b.axes, b.half);
    }
    return out;
}

std::uint64_t navSourceHash(const NavGeometry& geometry, const NavSettings& settings) {
    Hasher h;
    h.soup(geometry.walkable);
    h.soup(geometry.obstacles);
    for (float v : {settings.cellSize, settings.cellHeight, settings.agentRadius, settings.agentHeight,
                    settings.agentClimb, settings.maxSlope})
        h.centimetres(v * 10.0f); // settings to the millimetre
    return h.value;
}

} // namespace engine
