// The point of the mesh nearest to a point: over floors stacked above one another and over the town,
// the polygon found is always one at the least distance of all the polygons in the search box (the
// query skips the search when a point stands well inside a polygon nothing lies over or under).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/motion/nav_query.h"
#include "tools/navbake/bake.h"

namespace {

using engine::NavMesh;
using engine::NavQuery;
using engine::Vec3;

// How far polygon `poly` is from `p` by the query's measure: from above or below a polygon that
// contains p, beyond the agent's climb; else straight to its nearest point.
float distanceTo(const NavQuery& query, int poly, const Vec3& p) {
    const Vec3 q = query.closestPointOnPoly(poly, p);
    if (query.contains(poly, p)) {
        const float above = std::max(0.0f, std::abs(q.y - p.y) - query.mesh().agentClimb);
        return above * above;
    }
    return glm::dot(q - p, q - p);
}

// Whether polygon `poly`'s corners and heights meet the box of half-size `half` round `p`.
bool meetsBox(const NavQuery& query, int poly, const Vec3& p, const Vec3& half) {
    const NavMesh& m = query.mesh();
    const NavMesh::Poly& polygon = m.polys[static_cast<std::size_t>(poly)];
    Vec3 low{1e30f}, high{-1e30f};
    for (int i = 0; i < polygon.vertCount; ++i) {
        low = glm::min(low, m.vertex(polygon.verts[i]));
        high = glm::max(high, m.vertex(polygon.verts[i]));
    }
    const NavMesh::Detail& d = m.details[static_cast<std::size_t>(poly)];
    low.y = 1e30f, high.y = -1e30f;
    for (std::uint32_t i = d.vertBase; i < d.vertBase + d.vertCount; ++i) {
        low.y = std::min(low.y, m.detailVerts[i].y);
        high.y = std::max(high.y, m.detailVerts[i].y);
    }
    return high.x >= p.x - half.x && low.x <= p.x + half.x && high.z >= p.z - half.z &&
           low.z <= p.z + half.z && high.y >= p.y - half.y && low.y <= p.y + half.y;
}

// Checks the query's nearest point for `p` against every polygon of the mesh.
void expectNearest(const NavQuery& query, const Vec3& p, const Vec3& half) {
    float least = 1e30f;
    for (int poly = 0; poly < query.polyCount(); ++poly)
        if (meetsBox(query, poly, p, half)) least = std::min(least, distanceTo(query, poly, p));
    const auto found = query.nearest(p, half);
    SCOPED_TRACE(testing::Message() << "at (" << p.x << ", " << p.y << ", " << p.z << ")");
    ASSERT_EQ(found.has_value(), least < 1e30f);
    if (!found) return;
    EXPECT_EQ(distanceTo(query, found->poly, p), least);
    EXPECT_EQ(found->position, query.closestPointOnPoly(found->poly, p));
}

// A yard with a deck over its middle, 2.5 m up: the yard goes on under the deck.
NavQuery yardUnderADeck() {
    engine::NavGeometry geometry;
    const glm::mat3 axes{1.0f};
    geometry.walkable.box({0, 0, 0}, axes, {8, 0, 8});
    geometry.walkable.box({0, 2.5f, 0}, axes, {3, 0.1f, 3});
    auto mesh = navbake::bake(geometry, engine::NavSettings{});
    EXPECT_TRUE(mesh);
    return NavQuery(mesh ? std::move(*mesh) : NavMesh{});
}

TEST(NearestPoint, StaysOnTheFloorItsPointStandsOn) {
    const NavQuery query = yardUnderADeck();
    ASSERT_GT(query.polyCount(), 0);
    const struct {
        Vec3 at;
        float floor; // the height of the floor it is found on
    } cases[] = {
        {{0.5f, 0.1f, 0.5f}, 0.0f},  // under the deck, on the yard
        {{0.5f, 2.7f, 0.5f}, 2.6f},  // on the deck
        {{2.9f, 0.2f, -1.0f}, 0.0f}, // under the deck's edge
        {{0.5f, 1.2f, 0.5f}, 0.0f},  // between the two, nearer the yard
        {{0.5f, 1.8f, 0.5f}, 2.6f},  // between the two, nearer the deck
        {{6.0f, 0.1f, 6.0f}, 0.0f},  // in the open yard
    };
    for (const auto& c : cases) {
        const auto found = query.nearest(c.at, {2, 4, 2});
        ASSERT_TRUE(found);
        EXPECT_NEAR(found->position.y, c.floor, 0.25f) << c.at.x << ", " << c.at.y << ", " << c.at.z;
        expectNearest(query, c.at, {2, 4, 2});
    }
    // Everywhere over the yard and the deck, at heights round both floors.
    for (float x = -7.5f; x <= 7.5f; x += 0.37f)
        for (float z = -7.5f; z <= 7.5f; z += 0.41f)
            for (float y : {0.0f, 0.3f, 0.6f, 1.3f, 2.2f, 2.6f, 2.9f})
                expectNearest(query, {x, y, z}, {2, 4, 2});
}

TEST(NearestPoint, IsAtTheLeastDistanceAcrossTheTown) {
    auto read = engine::readNavMeshFile("assets/navigation/GamePlay.nav");
    ASSERT_TRUE(std::holds_alternative<NavMesh>(read)) << std::get<std::string>(read);
    const NavQuery query(std::move(std::get<NavMesh>(read)));
    const NavMesh& m = query.mesh();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 3000 && !testing::Test::HasFailure(); ++i) {
        // A point in a random polygon, or on its rim, at and round the mesh's height.
        const int poly = std::uniform_int_distribution<int>(0, query.polyCount() - 1)(random);
        const NavMesh::Poly& p = m.polys[static_cast<std::size_t>(poly)];
        const Vec3 a = m.vertex(p.verts[0]), b = m.vertex(p.verts[1]), c = m.vertex(p.verts[2]);
        const float s = unit(random), t = i % 3 == 0 ? 0.0f : unit(random) * (1.0f - s);
        Vec3 point = a + (b - a) * s + (c - a) * t;
        point.y = query.height(poly, point) + (unit(random) - 0.5f) * 2.0f;
        expectNearest(query, point, {2, 4, 2});
        expectNearest(query, point, {0.1f, 0.5f, 0.1f});
    }
}

} // namespace
