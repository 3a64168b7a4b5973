// The navigation mesh of the loaded scene: its bake read and checked, and the queries the game uses.
#include "engine/motion/navigation.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/motion/nav_detour.h"
#include "engine/motion/nav_obstacle.h"
#include "engine/services/paths.h"

namespace engine {

// Supplies the paths of the running scene. Loading takes a mesh from the baker callback or from
// the bake file, whose hash must match the scene's present geometry and settings, and moves it
// into one query object. A path request gathers the active obstacles as discs, snaps both ends to
// the mesh, asks the query object for corners and bends them round the discs. Without a mesh,
// paths become straight lines.
std::filesystem::path navBakeFile(const std::filesystem::path& resources, std::string_view sceneName) {
    return resources / "navigation" / (std::string(sceneName) + ".nav");
}

std::string navBakeCommand(std::string_view sceneName) {
    return "scripts/bake " + std::string(sceneName);
}

std::string checkNavBake(const Scene& scene, const NavSettings& settings,
                         const std::filesystem::path& resources, std::optional<NavMesh>* mesh) {
    const NavGeometry geometry = collectNavGeometry(scene);
    // Leaves before the file is read, so a scene with no walkable ground needs no bake; `mesh`
    // stays as the caller passed it.
    if (geometry.empty()) return "";
    const std::string fix = "; re-bake it with `" + navBakeCommand(scene.name()) + "`";
    auto read = readNavMeshFile(navBakeFile(resources, scene.name()));
    if (auto* problem = std::get_if<std::string>(&read))
        return "Navigation mesh of scene \"" + scene.name() + "\" cannot be used: " + *problem + fix;
    NavMesh& baked = std::get<NavMesh>(read);
    if (baked.sourceHash != navSourceHash(geometry, settings)) {
        // Sixteen hex digits and the closing zero: a hash of 255 prints as 00000000000000ff.
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(baked.sourceHash));
        return "Navigation mesh of scene \"" + scene.name() +
               "\" is stale: the scene's walkable ground, its " +
               "static solids or the navigation settings changed since it was baked (hash " + hash + ")" +
               fix;
    }
    // Filled on success only; a caller that just wants the check passes null.
    if (mesh) *mesh = std::move(baked);
    return "";
}

Navigation::Navigation(World& world) : world_(world) {}
Navigation::~Navigation() = default;

void Navigation::clear() {
    // The baker, the settings and the registered obstacles stay for the next load.
    query_.reset();
}

bool Navigation::hasMesh() const {
    return query_ != nullptr;
}

void Navigation::load(Scene& scene) {
    (void)world_;
    // Dropped before any return below, so a scene without a usable mesh cannot go on with the
    // previous scene's.
    query_.reset();
    std::optional<NavMesh> mesh;
    if (baker_) {
        const NavGeometry geometry = collectNavGeometry(scene);
        if (geometry.empty()) return;
        mesh = baker_(geometry, settings);
        if (!mesh)
            log().warning("Navigation mesh of '" + scene.name() + "' not built: no walkable area is left");
    } else if (std::string problem = checkNavBake(scene, settings, resourceFolder(), &mesh);
               !problem.empty()) {
        log().error(problem);
    }
    if (mesh) query_ = std::make_unique<NavQuery>(std::move(*mesh));
}

std::vector<Vec3> Navigation::findPath(Vec3 from, Vec3 to) const {
    std::vector<Vec3> out;
    if (!findPath(from, to, out)) out.clear();
    return out;
}

bool Navigation::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& out) const {
    // Without a mesh the list keeps its old contents, which is harmless: the call below returns
    // the straight line before it looks at them.
    if (query_) peopleInTheWay(inTheWay_);
    return findPath(from, to, inTheWay_, out);
}

bool Navigation::findPath(Vec3 from, Vec3 to, std::span<const NavDisc> people, std::vector<Vec3>& out) const {
    out.clear();
    if (!query_) {
        out.push_back(from);
        out.push_back(to);
        return true;
    }
    // Half-sizes: each end is looked for among polygons that meet a box 4 wide and 8 high around
    // it.
    const Vec3 extents{2.0f, 4.0f, 2.0f};
    const auto start = query_->nearest(from, extents);
    const auto end = query_->nearest(to, extents);
    if (!start || !end) return false;
    if (!query_->findPath(*start, *end, out) || out.empty()) return false;
    // People are not part of the mesh, so the detour is made on the finished corners.
    steerRound(*query_, people, out);
    return true;
}

void Navigation::peopleInTheWay(std::vector<NavDisc>& discs) const {
    // Kept clear of by the walker's radius and a little more, so that it passes without brushing.
    constexpr float kMargin = 0.2f;
    discs.clear();
    for (const NavObstacle* o : obstacles_) {
        NavDisc d;
        // Most people wait hidden for a cut scene: the cheap test first.
        if (o->object().activeInHierarchy() && o->footprint(d.centre, d.radius)) {
            // Widening the disc lets the walker be treated as a point: with an agent radius of
            // 0.3, a body of radius 0.25 gives a disc of 0.75.
            d.radius += settings.agentRadius + kMargin;
            discs.push_back(d);
        }
    }
}

void Navigation::steerRoundPeople(std::vector<Vec3>& corners) const {
    if (!query_) return;
    peopleInTheWay(inTheWay_);
    steerRound(*query_, inTheWay_, corners);
}

void Navigation::addObstacle(NavObstacle& obstacle) {
    // Held as a plain pointer, so an obstacle must be removed before it is destroyed.
    obstacles_.push_back(&obstacle);
}

void Navigation::removeObstacle(NavObstacle& obstacle) {
    std::erase(obstacles_, &obstacle);
}

std::optional<NavPoint> Navigation::locate(Vec3 point, float searchRadius) const {
    if (!query_) return std::nullopt;
    const auto found = query_->nearest(point, {searchRadius, searchRadius * 2.0f, searchRadius});
    // The search takes polygons whose bounds meet the box; the point itself may lie further.
    if (!found) return std::nullopt;
    const Vec3& q = found->position;
    // The box is square but this test is round: with a radius of 2, a point 1.8 off along both x
    // and z is about 2.55 away and is refused.
    if (std::hypot(q.x - point.x, q.z - point.z) > searchRadius ||
        std::abs(q.y - point.y) > 2.0f * searchRadius)
        return std::nullopt;
    return found;
}

std::optional<Vec3> Navigation::nearestPoint(Vec3 point, float searchRadius) const {
    if (!query_) return point;
    if (const auto found = locate(point, searchRadius)) return found->position;
    return std::nullopt;
}

} // namespace engine
