#pragma once
// The navigation mesh of the loaded scene, built with Recast/Detour when the scene loads, from its
// walkable surfaces (objects carrying a NavSurface) with the solid colliders of its static geometry
// cut out as obstacles. Colliders of moving bodies, and of objects that carry a script (doors, the
// bus, the car: things that move or switch their colliders), are not obstacles. A scene with no
// surface has no mesh: paths are then straight lines.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T> class Binder;
class World;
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

class Navigation {
public:
    explicit Navigation(World& world);
    ~Navigation();
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    // Builds the mesh of a scene that is about to start (its objects' own active flags count).
    void build(Scene& scene);
    // Drops the mesh.
    void clear();
    bool hasMesh() const;

    // The corners of a path from `from` to `to` over the mesh, both ends included (ends snapped to
    // the mesh). With no mesh, the straight line. Empty when no path joins them.
    std::vector<Vec3> findPath(Vec3 from, Vec3 to) const;
    // The same into `out`, reusing its storage; false when no path joins them.
    bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& out) const;
    // The nearest point of the mesh within `searchRadius` (horizontally; twice that up and down),
    // or none. With no mesh, the point itself.
    std::optional<Vec3> nearestPoint(Vec3 point, float searchRadius = 2.0f) const;

    NavSettings settings;

private:
    struct Mesh;
    World& world_;
    std::unique_ptr<Mesh> mesh_;
};

} // namespace engine
