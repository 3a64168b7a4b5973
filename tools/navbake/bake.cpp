// The navigation bake with Recast: a height field of the ground with the obstacles over it, eroded
// by the agent's radius, cut into regions, contours and convex polygons, with height triangles.
#include "tools/navbake/bake.h"

#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace navbake {

namespace {

constexpr float kMaxCells = 100000.0f; // the grid of a large scene, see bake
// The most corners a region's outline may have before the regions are cut again without holes (see
// bake); the town's longest has 28.
constexpr int kMaxOutline = 1000;

struct Parts {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    Parts() = default;
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;
    ~Parts() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

engine::NavMesh convert(const rcPolyMesh& pm, const rcPolyMeshDetail& dm,
                        const engine::NavSettings& settings) {
    using engine::NavMesh;
    NavMesh m;
    m.origin = {pm.bmin[0], pm.bmin[1], pm.bmin[2]};
    m.cellSize = pm.cs;
    m.cellHeight = pm.ch;
    m.agentRadius = settings.agentRadius;
    m.agentHeight = settings.agentHeight;
    m.agentClimb = settings.agentClimb;
    for (int i = 0; i < pm.nverts; ++i)
        m.verts.push_back({pm.verts[i * 3], pm.verts[i * 3 + 1], pm.verts[i * 3 + 2]});
    for (int p = 0; p < pm.npolys; ++p) {
        const unsigned short* src = &pm.polys[p * 2 * pm.nvp];
        NavMesh::Poly poly;
        poly.verts.fill(NavMesh::kNoNeighbour);
        poly.neighbours.fill(NavMesh::kNoNeighbour);
        for (int i = 0; i < pm.nvp && i < NavMesh::kMaxPolyVerts && src[i] != RC_MESH_NULL_IDX; ++i) {
            poly.verts[i] = src[i];
            // The high bit marks an edge on a tile's border: one tile here, so a wall.
            const unsigned short n = src[pm.nvp + i];
            poly.neighbours[i] = (n & 0x8000) ? NavMesh::kNoNeighbour : n;
            poly.vertCount = static_cast<std::uint8_t>(i + 1);
        }
        m.polys.push_back(poly);
        const unsigned int* d = &dm.meshes[p * 4];
        m.details.push_back({d[0], d[2], static_cast<std::uint16_t>(d[1]), static_cast<std::uint16_t>(d[3])});
    }
    for (int i = 0; i < dm.nverts; ++i)
        m.detailVerts.push_back({dm.verts[i * 3], dm.verts[i * 3 + 1], dm.verts[i * 3 + 2]});
    for (int i = 0; i < dm.ntris; ++i)
        m.detailTris.push_back({dm.tris[i * 4], dm.tris[i * 4 + 1], dm.tris[i * 4 + 2], dm.tris[i * 4 + 3]});
    return m;
}

int longestOutline(const rcContourSet& contours) {
    int longest = 0;
    for (int i = 0; i < contours.nconts; ++i) longest = std::max(longest, contours.conts[i].nverts);
    return longest;
}

// The highest upward-facing triangle of `soup` under (x, z) between `low` and `high`, or `low`.
float surfaceUnder(const engine::TriangleSoup& soup, float x, float z, float low, float high) {
    float best = low;
    for (std::size_t t = 0; t + 2 < soup.tris.size(); t += 3) {
        const float* a = &soup.verts[static_cast<std::size_t>(soup.tris[t]) * 3];
        const float* b = &soup.verts[static_cast<std::size_t>(soup.tris[t + 1]) * 3];
        const float* c = &soup.verts[static_cast<std::size_t>(soup.tris[t + 2]) * 3];
        const float det = (b[2] - c[2]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[2] - c[2]);
        if (std::abs(det) < 1e-9f) continue; // upright: no top
        const float wa = ((b[2] - c[2]) * (x - c[0]) + (c[0] - b[0]) * (z - c[2])) / det;
        const float wb = ((c[2] - a[2]) * (x - c[0]) + (a[0] - c[0]) * (z - c[2])) / det;
        const float wc = 1.0f - wa - wb;
        if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
        const float y = wa * a[1] + wb * b[1] + wc * c[1];
        if (y <= high && y > best) best = y;
    }
    return best;
}

// Recast's heights stand a cell or two above the surface it rasterised (spans are rounded up, and
// the height samples take the span's top): each height vertex is put down onto the ground or solid
// top right under it, so that an agent walks on the floor rather than over it.
void putHeightsOnTheGround(engine::NavMesh& mesh, const engine::NavGeometry& geometry) {
    const float reach = mesh.cellHeight * 3.0f;
    for (engine::Vec3& v : mesh.detailVerts) {
        const float low = v.y - reach, high = v.y + mesh.cellHeight * 0.5f;
        const float ground = std::max(surfaceUnder(geometry.walkable, v.x, v.z, low, high),
                                      surfaceUnder(geometry.obstacles, v.x, v.z, low, high));
        if (ground > low) v.y = ground;
    }
}

} // namespace

std::optional<engine::NavMesh> bake(const engine::NavGeometry& geometry, const engine::NavSettings& settings,
                                    std::string* why) {
    auto fail = [&](const char* what) -> std::optional<engine::NavMesh> {
        if (why) *why = what;
        return std::nullopt;
    };
    const engine::TriangleSoup& walkable = geometry.walkable;
    const engine::TriangleSoup& obstacles = geometry.obstacles;
    if (walkable.triCount() == 0) return fail("no walkable surface");

    rcContext ctx(false);
    rcConfig cfg{};
    float bmin[3], bmax[3];
    rcCalcBounds(walkable.verts.data(), walkable.vertCount(), bmin, bmax);
    // Obstacles matter only where there is ground; the height range grows for them.
    bmax[1] += settings.agentHeight * 2.0f;
    bmin[1] -= 1.0f;
    const float extent = std::max(bmax[0] - bmin[0], bmax[2] - bmin[2]);
    const float area = (bmax[0] - bmin[0]) * (bmax[2] - bmin[2]);
    // A large scene gets larger cells: its grid is kept within 1500 cells a side and, past kMaxCells,
    // its cells grow to the agent's radius (the walls are then kept exactly one cell away; an odd
    // size in between would round that up to two) or as far as the area needs.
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
    cfg.maxVertsPerPoly = engine::NavMesh::kMaxPolyVerts;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Vertex positions are stored in cells in 16 bits.
    if (cfg.width >= 0xffff || cfg.height >= 0xffff || (bmax[1] - bmin[1]) / cfg.ch >= 0xffff)
        return fail("the scene is too large for the grid");

    Parts p;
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
    if (longestOutline(*p.contours) > kMaxOutline) {
        // Watershed regions leave each small obstacle of a wide open ground as a hole, and the holes
        // join their region's outline: a 160 m ground with a pillar every 4 m made one outline of
        // 9,000 corners, whose triangulation (by ear clipping, cubic in the corners) ran for minutes.
        // Monotone regions never have holes; their polygons are longer and thinner, which the path's
        // funnel straightens out.
        if (!rcBuildRegionsMonotone(&ctx, *p.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea))
            return fail("no regions");
        rcFreeContourSet(p.contours);
        p.contours = rcAllocContourSet();
        if (!p.contours ||
            !rcBuildContours(&ctx, *p.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.contours))
            return fail("no contours");
    }
    p.polys = rcAllocPolyMesh();
    if (!p.polys || !rcBuildPolyMesh(&ctx, *p.contours, cfg.maxVertsPerPoly, *p.polys))
        return fail("no polygons");
    p.detail = rcAllocPolyMeshDetail();
    if (!p.detail || !rcBuildPolyMeshDetail(&ctx, *p.polys, *p.compact, cfg.detailSampleDist,
                                            cfg.detailSampleMaxError, *p.detail))
        return fail("no detail mesh");
    if (p.polys->npolys == 0) return fail("no walkable area is left");
    if (static_cast<std::size_t>(p.polys->npolys) > engine::NavMeshLimits::maxPolys ||
        static_cast<std::size_t>(p.polys->nverts) > engine::NavMeshLimits::maxVerts)
        return fail("more polygons than a navigation mesh may have");
    engine::NavMesh mesh = convert(*p.polys, *p.detail, settings);
    putHeightsOnTheGround(mesh, geometry);
    mesh.sourceHash = engine::navSourceHash(geometry, settings);
    return mesh;
}

} // namespace navbake
