// The navigation mesh: built with Recast from the scene's walkable surfaces and obstacles, queried
// with Detour.
//
// Sections: scene geometry · build · queries
#include "engine/motion/navigation.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"

namespace engine {

namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPolys = 512;
constexpr int kMaxCorners = 256;
constexpr float kMaxCells = 100000.0f; // the navigation grid of a large scene, see build

struct NavMeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct NavQueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

} // namespace

struct Navigation::Mesh {
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, NavQueryDeleter> query;
    dtQueryFilter filter;
    // Query buffers, kept so that a query allocates nothing.
    mutable std::array<dtPolyRef, kMaxPolys> polys{};
    mutable std::array<float, 3 * kMaxCorners> corners{};
};

// --- scene geometry ------------------------------------------------------------------------------

namespace {

// Triangles in world space; each face of a box is emitted facing outwards, so that Recast's slope
// test finds only the tops walkable.
struct Soup {
    std::vector<float> verts;
    std::vector<int> tris;
    void box(const Vec3& center, const glm::mat3& axes, const Vec3& half) {
        const int base = static_cast<int>(verts.size() / 3);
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
        // Faces in the order -x, +x, -y, +y, -z, +z: the outward side is known even for a box
        // of no thickness. A box flat along an axis is its face on the + side of that axis alone:
        // the one on the - side lies on the same cells and the faces across it have no area, so
        // rasterising them (half the work for a floor) only added a rim of unwalkable cells.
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
    int vertCount() const { return static_cast<int>(verts.size() / 3); }
    int triCount() const { return static_cast<int>(tris.size() / 3); }
};

// Active by the objects' own flags: the scene has not started yet when it is built.
bool activeChain(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (!p->activeSelf()) return false;
    return true;
}

bool carriesScript(const SceneObject& o) {
    return o.get<Script>() != nullptr;
}

void collect(const SceneObject& o, Soup& walkable, Soup& obstacles) {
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
        walkable.box(center, axes, half);
    } else if (!carriesScript(o)) {
        for (const auto& c : o.components()) {
            const auto* collider = dynamic_cast<const Collider*>(c.get());
            if (!collider || collider->isTrigger || !collider->enabled() || collider->body()) continue;
            const WorldShape s = collider->worldShape();
            if (s.kind == ColliderKind::Box)
                obstacles.box(s.center, s.axes, s.half);
            else
                obstacles.box(s.bounds.center(), glm::mat3(1.0f), s.bounds.size() * 0.5f);
        }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) collect(o.child(i), walkable, obstacles);
}

} // namespace

// --- build ---------------------------------------------------------------------------------------

Navigation::Navigation(World& world) : world_(world) {}
Navigation::~Navigation() = default;

void Navigation::clear() {
    mesh_.reset();
}
bool Navigation::hasMesh() const {
    return mesh_ != nullptr;
}

void Navigation::build(Scene& scene) {
    (void)world_;
    mesh_.reset();
    Soup walkable, obstacles;
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        if (activeChain(scene.root(i))) collect(scene.root(i), walkable, obstacles);
    if (walkable.triCount() == 0) return;

    rcContext ctx(false);
    rcConfig cfg{};
    float bmin[3], bmax[3];
    rcCalcBounds(walkable.verts.data(), walkable.vertCount(), bmin, bmax);
    // Obstacles matter only where there is ground; the height range grows for them.
    bmax[1] += settings.agentHeight * 2.0f;
    bmin[1] -= 1.0f;
    const float extent = std::max(bmax[0] - bmin[0], bmax[2] - bmin[2]);
    const float area = (bmax[0] - bmin[0]) * (bmax[2] - bmin[2]);
    // Building costs a few tenths of a microsecond a cell, so a large scene gets larger cells: its
    // grid is kept within 1500 cells a side and, past kMaxCells, its cells grow to the agent's
    // radius (the walls are then kept exactly one cell away; an odd size in between would round that
    // up to two) or as far as the area needs.
    cfg.cs = std::max(settings.cellSize, extent / 1500.0f);
    if (area / (cfg.cs * cfg.cs) > kMaxCells)
        cfg.cs = std::max({cfg.cs, settings.agentRadius, std::sqrt(area / kMaxCells)});
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.maxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    auto fail = [&](const char* what) {
        log().warning(std::string("Navigation mesh of '") + scene.name() + "' not built: " + what);
        mesh_.reset();
    };
    struct Parts {
        rcHeightfield* solid = nullptr;
        rcCompactHeightfield* compact = nullptr;
        rcContourSet* contours = nullptr;
        rcPolyMesh* polys = nullptr;
        rcPolyMeshDetail* detail = nullptr;
        ~Parts() {
            rcFreeHeightField(solid);
            rcFreeCompactHeightfield(compact);
            rcFreeContourSet(contours);
            rcFreePolyMesh(polys);
            rcFreePolyMeshDetail(detail);
        }
    } p;
    p.solid = rcAllocHeightfield();
    if (!p.solid ||
        !rcCreateHeightfield(&ctx, *p.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("no room for the height field");
    // Ground first, then the obstacles over it, so that a merged span keeps the obstacle's area.
    std::vector<unsigned char> areas(static_cast<std::size_t>(walkable.triCount()), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, walkable.verts.data(), walkable.vertCount(),
                            walkable.tris.data(), walkable.triCount(), areas.data());
    if (!rcRasterizeTriangles(&ctx, walkable.verts.data(), walkable.vertCount(), walkable.tris.data(),
                              areas.data(), walkable.triCount(), *p.solid, cfg.walkableClimb))
        return fail("the walkable surfaces could not be rasterised");
    if (obstacles.triCount() > 0) {
        areas.assign(static_cast<std::size_t>(obstacles.triCount()), RC_NULL_AREA);
        if (!rcRasterizeTriangles(&ctx, obstacles.verts.data(), obstacles.vertCount(), obstacles.tris.data(),
                                  areas.data(), obstacles.triCount(), *p.solid, cfg.walkableClimb))
            return fail("the obstacles could not be rasterised");
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.solid);

    p.compact = rcAllocCompactHeightfield();
    if (!p.compact ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.solid, *p.compact))
        return fail("no compact height field");
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.compact)) return fail("erosion failed");
    if (!rcBuildDistanceField(&ctx, *p.compact)) return fail("no distance field");
    if (!rcBuildRegions(&ctx, *p.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("no regions");
    p.contours = rcAllocContourSet();
    if (!p.contours ||
        !rcBuildContours(&ctx, *p.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.contours))
        return fail("no contours");
    p.polys = rcAllocPolyMesh();
    if (!p.polys || !rcBuildPolyMesh(&ctx, *p.contours, cfg.maxVertsPerPoly, *p.polys))
        return fail("no polygons");
    p.detail = rcAllocPolyMeshDetail();
    if (!p.detail || !rcBuildPolyMeshDetail(&ctx, *p.polys, *p.compact, cfg.detailSampleDist,
                                            cfg.detailSampleMaxError, *p.detail))
        return fail("no detail mesh");
    if (p.polys->npolys == 0) return fail("no walkable area is left");
    for (int i = 0; i < p.polys->npolys; ++i)
        p.polys->flags[i] = p.polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = p.polys->verts;
    params.vertCount = p.polys->nverts;
    params.polys = p.polys->polys;
    params.polyAreas = p.polys->areas;
    params.polyFlags = p.polys->flags;
    params.polyCount = p.polys->npolys;
    params.nvp = p.polys->nvp;
    params.detailMeshes = p.detail->meshes;
    params.detailVerts = p.detail->verts;
    params.detailVertsCount = p.detail->nverts;
    params.detailTris = p.detail->tris;
    params.detailTriCount = p.detail->ntris;
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    rcVcopy(params.bmin, p.polys->bmin);
    rcVcopy(params.bmax, p.polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return fail("Detour refused the polygons");

    auto mesh = std::make_unique<Mesh>();
    mesh->mesh.reset(dtAllocNavMesh());
    if (!mesh->mesh || dtStatusFailed(mesh->mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return fail("Detour could not take the mesh");
    }
    mesh->query.reset(dtAllocNavMeshQuery());
    if (!mesh->query || dtStatusFailed(mesh->query->init(mesh->mesh.get(), 2048))) return fail("no query");
    mesh->filter.setIncludeFlags(kWalkFlag);
    mesh->filter.setExcludeFlags(0);
    mesh_ = std::move(mesh);
}

// --- queries -------------------------------------------------------------------------------------

std::vector<Vec3> Navigation::findPath(Vec3 from, Vec3 to) const {
    std::vector<Vec3> out;
    if (!findPath(from, to, out)) out.clear();
    return out;
}

bool Navigation::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& out) const {
    out.clear();
    if (!mesh_) {
        out.push_back(from);
        out.push_back(to);
        return true;
    }
    const dtNavMeshQuery& q = *mesh_->query;
    const float extents[3] = {2.0f, 4.0f, 2.0f};
    dtPolyRef start = 0, end = 0;
    float startPoint[3], endPoint[3];
    if (dtStatusFailed(q.findNearestPoly(&from.x, extents, &mesh_->filter, &start, startPoint)) || !start)
        return false;
    if (dtStatusFailed(q.findNearestPoly(&to.x, extents, &mesh_->filter, &end, endPoint)) || !end)
        return false;
    int polyCount = 0;
    if (dtStatusFailed(q.findPath(start, end, startPoint, endPoint, &mesh_->filter, mesh_->polys.data(),
                                  &polyCount, kMaxPolys)) ||
        polyCount == 0)
        return false;
    // A partial path ends at the reachable point nearest to the goal.
    float goal[3] = {endPoint[0], endPoint[1], endPoint[2]};
    if (mesh_->polys[static_cast<std::size_t>(polyCount - 1)] != end)
        q.closestPointOnPoly(mesh_->polys[static_cast<std::size_t>(polyCount - 1)], endPoint, goal, nullptr);
    int cornerCount = 0;
    if (dtStatusFailed(q.findStraightPath(startPoint, goal, mesh_->polys.data(), polyCount,
                                          mesh_->corners.data(), nullptr, nullptr, &cornerCount,
                                          kMaxCorners)))
        return false;
    for (int i = 0; i < cornerCount; ++i) {
        const float* c = &mesh_->corners[static_cast<std::size_t>(i) * 3];
        out.push_back({c[0], c[1], c[2]});
    }
    return !out.empty();
}

std::optional<Vec3> Navigation::nearestPoint(Vec3 point, float searchRadius) const {
    if (!mesh_) return point;
    const float extents[3] = {searchRadius, searchRadius * 2.0f, searchRadius};
    dtPolyRef ref = 0;
    Vec3 nearest{0.0f};
    if (dtStatusFailed(mesh_->query->findNearestPoly(&point.x, extents, &mesh_->filter, &ref, &nearest.x)) ||
        !ref)
        return std::nullopt;
    // The search takes polygons whose bounds meet the box; the point itself may lie further.
    const glm::vec2 across{nearest.x - point.x, nearest.z - point.z};
    if (glm::length(across) > searchRadius || std::abs(nearest.y - point.y) > 2.0f * searchRadius)
        return std::nullopt;
    return nearest;
}

} // namespace engine
