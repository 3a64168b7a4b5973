#pragma once
// The unit meshes of the four shape kinds, made once at start. Vertices are position (3), normal (3)
// and a stretch sign (1): the capsule's upper half carries +1 and its lower half -1, so that the
// vertex shader can lengthen the cylinder between its caps without distorting them. Everything
// else carries 0. Sizes: box and plane span -0.5..0.5, the sphere and the capsule have radius 0.5.
#include <cstdint>
#include <vector>

#include "engine/media/shape.h"

namespace player {

struct MeshData {
    static constexpr int kFloatsPerVertex = 7;
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
};

// `coarse` gives the round kinds fewer triangles, for shapes that cover little of the screen, and
// the plane one quad, for planes the fog does not change across. The closed kinds wind each
// triangle counter-clockwise round its outward normal (right-handed), so that their far sides can
// be culled.
MeshData makeMesh(engine::ShapeKind kind, bool coarse = false);

// The vertex-shader inputs that give a shape of `size` from its unit mesh: a per-axis scale and the
// distance that the capsule's halves move apart (0 for every other kind).
struct ShapeScale {
    engine::Vec3 scale{1.0f};
    float stretch = 0.0f;
};
ShapeScale shapeScale(engine::ShapeKind kind, const engine::Vec3& size);

} // namespace player
