#pragma once
// The navigation mesh of the loaded scene: read from the scene's bake (assets/navigation/<Scene>.nav,
// made by the bake tool, `scripts/bake`) when the scene starts, and checked against the scene's own
// walkable geometry (see nav_geometry.h) so that a stale bake is never used. A scene with no walkable
// surface has no mesh: paths are then straight lines.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/motion/nav_geometry.h"
#include "engine/motion/nav_query.h"

namespace engine {

class World;
class Scene;
class NavObstacle;
struct NavDisc;

// Where the bake of a scene lives under the resource folder, and the command that re-bakes it.
std::filesystem::path navBakeFile(const std::filesystem::path& resources, std::string_view sceneName);
std::string navBakeCommand(std::string_view sceneName);

// Why the bake of `scene` cannot be used (missing, damaged, or baked from other geometry or
// settings), naming the scene and the command that re-bakes it; "" when it can, or when the scene
// has no walkable surface. `mesh` receives the bake when it is good.
std::string checkNavBake(const Scene& scene, const NavSettings& settings,
                         const std::filesystem::path& resources, std::optional<NavMesh>* mesh = nullptr);

class Navigation {
public:
    explicit Navigation(World& world);
    ~Navigation();
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    // Bakes a scene's mesh in the process instead of reading its file: for scenes made in code
    // (tests, benchmarks) and the bake tool. Returns none when the geometry gives no mesh.
    using Baker = std::function<std::optional<NavMesh>(const NavGeometry&, const NavSettings&)>;
    void setBaker(Baker baker) { baker_ = std::move(baker); }

    // Takes the mesh of a scene that is about to start; a bake that cannot be used is logged
    // as an error and leaves the scene without a mesh.
    void load(Scene& scene);
    // Drops the mesh.
    void clear();
    bool hasMesh() const;
    // The mesh's queries (none with no mesh).
    const NavQuery* query() const { return query_.get(); }

    // The corners of a path from `from` to `to` over the mesh, both ends included (ends snapped to
    // the mesh), steered round the people in the way (NavObstacle). With no mesh, the straight
    // line. Empty when no path joins them.
    std::vector<Vec3> findPath(Vec3 from, Vec3 to) const;
    // The same into `out`, reusing its storage; false when no path joins them.
    bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& out) const;
    // The same round the people of `people` (as peopleInTheWay gave them) instead of those now.
    bool findPath(Vec3 from, Vec3 to, std::span<const NavDisc> people, std::vector<Vec3>& out) const;
    // The people in the way now, as the discs a path keeps out of, into `discs`.
    void peopleInTheWay(std::vector<NavDisc>& discs) const;
    // The nearest point of the mesh within `searchRadius` (horizontally; twice that up and down),
    // or none. With no mesh, the point itself.
    std::optional<Vec3> nearestPoint(Vec3 point, float searchRadius = 2.0f) const;
    // The same with its polygon; none also when there is no mesh.
    std::optional<NavPoint> locate(Vec3 point, float searchRadius = 2.0f) const;

    // Steers a path over the mesh round the people shown now (findPath does it already).
    void steerRoundPeople(std::vector<Vec3>& corners) const;
    // The people paths steer round (NavObstacle announces itself).
    void addObstacle(NavObstacle& obstacle);
    void removeObstacle(NavObstacle& obstacle);

    NavSettings settings;

private:
    World& world_;
    Baker baker_;
    std::unique_ptr<NavQuery> query_;
    std::vector<NavObstacle*> obstacles_;
    mutable std::vector<NavDisc> inTheWay_; // the obstacles shown now, kept to allocate once
};

} // namespace engine
