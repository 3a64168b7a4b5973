#include "app/player/render/meshes.h"

#include <algorithm>
#include <cmath>

namespace player {
namespace {

constexpr float kPi = 3.14159265358979f;

void vertex(MeshData& m, engine::Vec3 p, engine::Vec3 n, float sign) {
    m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, sign});
}

std::uint16_t vertexCount(const MeshData& m) {
    return static_cast<std::uint16_t>(m.vertices.size() / MeshData::kFloatsPerVertex);
}

// One flat face of four corners, wound a, b, c, d.
void quad(MeshData& m, engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, engine::Vec3 n) {
    const std::uint16_t base = vertexCount(m);
    for (const auto& p : {a, b, c, d}) vertex(m, p, n, 0.0f);
    m.indices.insert(m.indices.end(),
                     {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), base,
                      static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
}

MeshData box() {
    MeshData m;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {-1.0f, 1.0f}) {
            engine::Vec3 n{0.0f};
            n[axis] = s;
            engine::Vec3 u{0.0f}, v{0.0f};
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            const engine::Vec3 c = n * h;
            // Counter-clockwise round the outward normal, like every closed mesh here.
            if (s > 0)
                quad(m, c - u - v, c + u - v, c + u + v, c - u + v, n);
            else
                quad(m, c - u + v, c + u + v, c + u - v, c - u - v, n);
        }
    }
    return m;
}

// A grid rather than one quad: the fog is worked out per vertex, and the ground and the road are
// long enough for it to change across them. The coarse one is a single quad.
MeshData plane(bool coarse) {
    MeshData m;
    const int cells = coarse ? 1 : 12;
    const float step = 1.0f / cells;
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            const float x0 = -0.5f + i * step, z0 = -0.5f + j * step;
            quad(m, {x0, 0, z0}, {x0, 0, z0 + step}, {x0 + step, 0, z0 + step}, {x0 + step, 0, z0},
                 {0, 1, 0});
        }
    return m;
}

// Rings from the top pole to the bottom one. With `split`, the equator ring is made twice, once for
// each half, and the band between the two copies becomes the capsule's cylinder.
MeshData sphere(bool split, bool coarse) {
    MeshData m;
    // Modest tessellation: a software renderer pays for every triangle.
    const int segments = coarse ? 8 : 16; // multiples of 4, so that the outline reaches each axis
    const int rings = coarse ? 4 : 8;     // even, so that there is an equator ring
    int ringCount = 0;
    for (int r = 0; r <= rings; ++r) {
        const int copies = (split && r == rings / 2) ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            const float lat = kPi / 2 - kPi * static_cast<float>(r) / rings;
            float sign = 0.0f;
            if (split) sign = (r < rings / 2 || (r == rings / 2 && copy == 0)) ? 1.0f : -1.0f;
            for (int s = 0; s <= segments; ++s) {
                const float lon = 2 * kPi * static_cast<float>(s) / segments;
                const engine::Vec3 n{std::cos(lat) * std::cos(lon), std::sin(lat),
                                     std::cos(lat) * std::sin(lon)};
                vertex(m, n * 0.5f, n, sign);
            }
            ++ringCount;
        }
    }
    const int stride = segments + 1;
    // The band at each pole has one corner at the pole: its other triangle would be a line.
    for (int r = 0; r + 1 < ringCount; ++r) {
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<std::uint16_t>(r * stride + s);
            const auto b = static_cast<std::uint16_t>(a + stride);
            if (r > 0) m.indices.insert(m.indices.end(), {a, static_cast<std::uint16_t>(a + 1), b});
            if (r + 2 < ringCount)
                m.indices.insert(m.indices.end(),
                                 {b, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(b + 1)});
        }
    }
    return m;
}

} // namespace

MeshData makeMesh(engine::ShapeKind kind, bool coarse) {
    switch (kind) {
    case engine::ShapeKind::Box:
        return box();
    case engine::ShapeKind::Sphere:
        return sphere(false, coarse);
    case engine::ShapeKind::Capsule:
        return sphere(true, coarse);
    case engine::ShapeKind::Plane:
        return plane(coarse);
    }
    return box();
}

ShapeScale shapeScale(engine::ShapeKind kind, const engine::Vec3& size) {
    if (kind != engine::ShapeKind::Capsule) return {size, 0.0f};
    // A capsule of diameter size.x (and depth size.z) and total height size.y: the caps keep their
    // round shape and the cylinder between them takes the rest of the height.
    const float diameter = std::min(size.x, size.z);
    const float height = std::max(size.y, diameter);
    return {{size.x, diameter, size.z}, (height - diameter) / 2};
}

} // namespace player
