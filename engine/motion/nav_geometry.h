#pragma once
// The walkable geometry of a scene as the navigation bake sees it: the tops of its NavSurface boxes
// and the static solid colliders cut out of them, as triangles in world space, with the settings of
// the bake and the hash of both that a baked file carries to tell whether it is stale.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T> class Binder;
class Scene;

// Marks walkable ground: a box of `size` around `center` in its object's space (a flat floor is a
// box of height 0); its top is walked on.
class NavSurface : public Component {
public:
    Vec3 center{0.0f};
    Vec3 size{10.0f, 0.0f, 10.0f};
    static void bind(Binder<NavSurface>& b);
};

struct NavSettings {
    float cellSize = 0.2f; // grown for large scenes (past 100,000 cells, to the agent radius at least)
    float cellHeight = 0.1f;
    float agentRadius = 0.3f;
    float agentHeight = 1.8f;
    float agentClimb = 0.4f;
    float maxSlope = 45.0f; // degrees
};

// Triangles in world space; each face of a box is emitted facing outwards, so that the bake's slope
// test finds only the tops walkable.
struct TriangleSoup {
    std::vector<float> verts; // x, y, z
    std::vector<int> tris;    // three vertex indices each
    void box(const Vec3& center, const glm::mat3& axes, const Vec3& half);
    int vertCount() const { return static_cast<int>(verts.size() / 3); }
    int triCount() const { return static_cast<int>(tris.size() / 3); }
};

struct NavGeometry {
    TriangleSoup walkable;
    TriangleSoup obstacles; // static solids: colliders of objects with no script and no moving body
    bool empty() const { return walkable.triCount() == 0; }
};

class Collider;
// Whether a collider is one the bake cuts out of the ground: solid, enabled, on no moving body, on an
// object with no script (doors, the bus, the car move or switch their colliders) and no NavObstacle
// (people are steered round at run time).
bool isNavObstacle(const Collider& collider);

// The geometry of a scene that is about to start (its objects' own active flags count).
NavGeometry collectNavGeometry(const Scene& scene);

// A hash of the geometry and of the settings: what the baked mesh depends on. Coordinates count to the
// centimetre (far finer than a cell), so that the last bits of a rotation worked out by another
// build's maths library do not make the browser build think a bake stale.
std::uint64_t navSourceHash(const NavGeometry& geometry, const NavSettings& settings);

} // namespace engine
