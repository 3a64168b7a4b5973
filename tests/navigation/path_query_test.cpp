// Our path query against Detour's over the town's baked mesh and a wide pillared ground: on random
// pairs of points the path ends in the same polygon, is no more than 1% longer than Detour's straight
// path, and every corner lies on the mesh.
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/motion/nav_geometry.h"
#include "engine/motion/nav_mesh.h"
#include "engine/motion/nav_query.h"
#include "tests/support/pillared_ground.h"
#include "tools/navbake/bake.h"

namespace {

using engine::NavMesh;
using engine::NavPoint;
using engine::NavQuery;
using engine::Vec3;

// Detour over the same polygons and height triangles.
class DetourReference {
public:
    // Flattens the mesh into the plain arrays Detour's builder reads. They can be locals because
    // dtCreateNavMeshData copies them into one block of its own. Failures are gathered in ok_, so
    // check ok() before calling path().
    explicit DetourReference(const NavMesh& m) {
        std::vector<unsigned short> verts, polys;
        for (const auto& v : m.verts) verts.insert(verts.end(), v.begin(), v.end());
        // Every polygon gets flag 1, which the filter set up below includes, so none is shut out
        // of a search. Area 63 is the highest Detour allows, and its default cost of 1 makes a
        // path's cost its plain length.
        std::vector<unsigned short> flags(m.polys.size(), 1);
        std::vector<unsigned char> areas(m.polys.size(), 63);
        for (const auto& p : m.polys) {
            // Detour expects one record per polygon: nvp vertex indices, then nvp neighbour
            // entries. The two inserts must stay in this order.
            polys.insert(polys.end(), p.verts.begin(), p.verts.end());
            polys.insert(polys.end(), p.neighbours.begin(), p.neighbours.end());
        }
        std::vector<unsigned int> details;
        for (const auto& d : m.details)
            details.insert(details.end(), {d.vertBase, d.vertCount, d.triBase, d.triCount});
        std::vector<float> detailVerts;
        for (const Vec3& v : m.detailVerts) detailVerts.insert(detailVerts.end(), {v.x, v.y, v.z});
        std::vector<unsigned char> detailTris;
        for (const auto& t : m.detailTris) detailTris.insert(detailTris.end(), t.begin(), t.end());
        dtNavMeshCreateParams params{};
        params.verts = verts.data();
        params.vertCount = static_cast<int>(m.verts.size());
        params.polys = polys.data();
        params.polyFlags = flags.data();
        params.polyAreas = areas.data();
        params.polyCount = static_cast<int>(m.polys.size());
        params.nvp = NavMesh::kMaxPolyVerts;
        params.detailMeshes = details.data();
        params.detailVerts = detailVerts.data();
        params.detailVertsCount = static_cast<int>(m.detailVerts.size());
        params.detailTris = detailTris.data();
        params.detailTriCount = static_cast<int>(m.detailTris.size());
        params.walkableHeight = m.agentHeight;
        params.walkableRadius = m.agentRadius;
        params.walkableClimb = m.agentClimb;
        // The bounds must hold the height vertices as well as the polygon corners, since the
        // detail surface can rise above them. The minimum stays at the mesh's origin, from which
        // the quantised vertices are measured.
        Vec3 high = m.origin;
        for (std::size_t i = 0; i < m.verts.size(); ++i) high = glm::max(high, m.vertex(i));
        for (const Vec3& v : m.detailVerts) high = glm::max(high, v);
        params.bmin[0] = m.origin.x, params.bmin[1] = m.origin.y, params.bmin[2] = m.origin.z;
        params.bmax[0] = high.x, params.bmax[1] = high.y + 1.0f, params.bmax[2] = high.z;
        params.cs = m.cellSize;
        params.ch = m.cellHeight;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        // Each step runs only if the one before it succeeded, so init is never given the null data
        // of a failed build. DT_TILE_FREE_DATA hands the block to the mesh, which frees it when it
        // is freed itself.
        ok_ = dtCreateNavMeshData(&params, &data, &size);
        mesh_ = dtAllocNavMesh();
        ok_ = ok_ && dtStatusSucceed(mesh_->init(data, size, DT_TILE_FREE_DATA));
        query_ = dtAllocNavMeshQuery();
        ok_ = ok_ && dtStatusSucceed(query_->init(mesh_, 4096));
        filter_.setIncludeFlags(1);
    }
    // The query points into the mesh, so it goes first.
    ~DetourReference() {
        dtFreeNavMeshQuery(query_);
        dtFreeNavMesh(mesh_);
    }
    bool ok() const { return ok_; }

    // When Detour finds no path, endPoly stays -1 and corners stays empty.
    struct Path {
        int endPoly = -1;
        std::vector<Vec3> corners;
    };
    // Snaps both points to their nearest polygons, finds the chain of polygons between them, then
    // pulls a straight path through that chain. The search box has the same half-sizes as the one
    // expectLikeDetour gives our query, so both start from like conditions.
    Path path(const Vec3& from, const Vec3& to) const {
        const float extents[3] = {2.0f, 4.0f, 2.0f};
        dtPolyRef start = 0, end = 0;
        float startPoint[3], endPoint[3];
        query_->findNearestPoly(&from.x, extents, &filter_, &start, startPoint);
        query_->findNearestPoly(&to.x, extents, &filter_, &end, endPoint);
        std::vector<dtPolyRef> polys(4096);
        int count = 0;
        query_->findPath(start, end, startPoint, endPoint, &filter_, polys.data(), &count, 4096);
        Path out;
        if (count == 0) return out;
        float goal[3] = {endPoint[0], endPoint[1], endPoint[2]};
        // A chain that stops short of the end polygon is a partial path. The goal then moves to
        // the nearest point of the last polygon reached, so that the corners end inside the chain.
        if (polys[count - 1] != end) query_->closestPointOnPoly(polys[count - 1], endPoint, goal, nullptr);
        std::vector<float> corners(3 * 4096);
        int cornerCount = 0;
        query_->findStraightPath(startPoint, goal, polys.data(), count, corners.data(), nullptr, nullptr,
                                 &cornerCount, 4096);
        // A polygon reference also packs salt and tile bits. Decoding leaves the index within the
        // single tile, which matches NavMesh's own index because the polygons were handed over in
        // order.
        out.endPoly = static_cast<int>(mesh_->decodePolyIdPoly(polys[count - 1]));
        for (int i = 0; i < cornerCount; ++i)
            out.corners.push_back({corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
        return out;
    }

private:
    bool ok_ = false;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter filter_;
};

// Heights count too. An empty path or a single corner gives 0.
float length(const std::vector<Vec3>& corners) {
    float total = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
    return total;
}

// A point inside a random polygon, at the mesh's height.
Vec3 randomPoint(const NavQuery& q, std::mt19937& random) {
    const NavMesh& m = q.mesh();
    // Picks by index, not by area, so small polygons come up as often as large ones.
    const int poly = std::uniform_int_distribution<int>(0, q.polyCount() - 1)(random);
    const NavMesh::Poly& p = m.polys[static_cast<std::size_t>(poly)];
    // Picks one triangle of the fan round corner 0. With 5 corners, fan is 1 to 3, so fan + 1 is
    // at most 4.
    const int fan = std::uniform_int_distribution<int>(1, p.vertCount - 2)(random);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    float a = unit(random), b = unit(random);
    // Folds the far half of the unit square back into the triangle: a = 0.8, b = 0.6 becomes 0.2
    // and 0.4, whose sum no longer exceeds 1.
    if (a + b > 1.0f) a = 1.0f - a, b = 1.0f - b;
    const Vec3 o = m.vertex(p.verts[0]), u = m.vertex(p.verts[fan]), v = m.vertex(p.verts[fan + 1]);
    Vec3 point = o + (u - o) * a + (v - o) * b;
    point.y = q.height(poly, point);
    return point;
}

// On random pairs of points of `mesh`: the path ends in Detour's end polygon, is no more than 1%
// longer than Detour's straight path, and every corner lies on the mesh.
void expectLikeDetour(const NavMesh& mesh, int pairs) {
    const DetourReference detour(mesh);
    ASSERT_TRUE(detour.ok());
    const NavQuery ours(mesh);
    // The fixed seed repeats the same pairs on each run, so a failing pair number can be found
    // again.
    std::mt19937 random(19);
    std::vector<Vec3> corners;
    std::vector<int> polys;
    int longer = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        const Vec3 from = randomPoint(ours, random), to = randomPoint(ours, random);
        const auto start = ours.nearest(from, {2, 4, 2}), end = ours.nearest(to, {2, 4, 2});
        ASSERT_TRUE(start && end);
        ASSERT_TRUE(ours.findPath(*start, *end, corners));
        const DetourReference::Path reference = detour.path(from, to);
        ASSERT_GE(reference.corners.size(), 2u);
        SCOPED_TRACE(testing::Message() << "pair " << pair << " from (" << from.x << ", " << from.z
                                        << ") to (" << to.x << ", " << to.z << ")");
        ASSERT_TRUE(ours.findPolys(*start, *end, polys));
        EXPECT_EQ(polys.back(), reference.endPoly);
        // The extra 0.001 keeps rounding from failing very short paths. A reference of 50 allows
        // up to 50.501.
        EXPECT_LE(length(corners), length(reference.corners) * 1.01f + 1e-3f);
        // Only counted for the printed summary: a path may be slightly longer and still pass the
        // 1% limit.
        longer += length(corners) > length(reference.corners) + 1e-3f;
        for (const Vec3& c : corners) {
            // A much smaller box than the one used for the ends, so a corner off the mesh is not
            // excused by a polygon some way off.
            const auto on = ours.nearest(c, {0.1f, 0.5f, 0.1f});
            ASSERT_TRUE(on.has_value())
                << "corner (" << c.x << ", " << c.y << ", " << c.z << ") off the mesh";
            EXPECT_LT(glm::distance(on->position, c), 0.05f);
        }
        // The EXPECT checks do not stop the loop, so this ends it at the first failing pair
        // instead of repeating the report for many.
        if (testing::Test::HasFailure()) break;
    }
    std::printf("paths longer than Detour's: %d of %d\n", longer, pairs);
}

TEST(PathQuery, MatchesDetourAcrossTheTown) {
    auto read = engine::readNavMeshFile("assets/navigation/GamePlay.nav");
    ASSERT_TRUE(std::holds_alternative<NavMesh>(read)) << std::get<std::string>(read);
    expectLikeDetour(std::get<NavMesh>(read), 1000);
}

// A mesh large enough for the search over links, with long walls to go round on one side or the
// other: its paths are kept only when nearly as short as any could be.
TEST(PathQuery, MatchesDetourAcrossAWidePillaredGround) {
    constexpr float kSide = 48.0f;
    engine::NavGeometry ground = testsupport::pillaredGround(kSide);
    const glm::mat3 axes{1.0f};
    // Boxes take a centre and half-sizes: this wall runs from x -18 to 6 and the next from z -22
    // to -6, both from the ground to height 2.
    ground.obstacles.box({-6, 1, 2}, axes, {12, 1, 0.5f});
    ground.obstacles.box({10, 1, -14}, axes, {0.5f, 1, 8});
    std::string why;
    const auto mesh = navbake::bake(ground, engine::NavSettings{}, &why);
    ASSERT_TRUE(mesh) << why;
    ASSERT_GT(mesh->polys.size(), 256u); // (the polygon search alone serves smaller meshes)
    expectLikeDetour(*mesh, 300);
}

} // namespace
