// The navigation mesh and agent: a path around an obstacle, and an agent that walks it and stops
// at its stopping distance.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/motion/nav_agent.h"
#include "engine/motion/navigation.h"
#include "engine/physics/collider.h"
#include "tools/navbake/bake.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// A 20 x 20 floor with a wall across the middle (x = 0, z from -4 to 4) and an agent west of it.
struct Fixture {
    engine::World world;
    SceneObject* agentBody = nullptr;
    engine::NavAgent* agent = nullptr;
    Fixture() {
        world.navigation().setBaker(
            [](const auto& geometry, const auto& settings) { return navbake::bake(geometry, settings); });
        world.addScene("Fixture", [this](engine::Scene& scene) {
            scene.createRoot("Floor").add<engine::NavSurface>().size = {20, 0, 20};
            SceneObject& wall = scene.createRoot("Wall");
            wall.setLocalPosition({0, 1, 0});
            wall.add<engine::BoxCollider>().size = {1, 2, 8};
            agentBody = &scene.createRoot("Follower");
            agentBody->setLocalPosition({-5, 0, 0});
            agent = &agentBody->add<engine::NavAgent>();
        });
        EXPECT_TRUE(world.loadSceneNow(0));
    }
};

bool insideWall(const Vec3& p, float margin) {
    return std::abs(p.x) < 0.5f + margin && std::abs(p.z) < 4.0f + margin;
}

TEST(NavigationAgent, PathGoesAroundTheObstacle) {
    Fixture f;
    ASSERT_TRUE(f.world.navigation().hasMesh());
    const auto path = f.world.navigation().findPath({-5, 0, 0}, {5, 0, 0});
    ASSERT_GE(path.size(), 3u);
    EXPECT_NEAR(path.back().x, 5.0f, 0.2f);
    for (std::size_t i = 1; i < path.size(); ++i)
        for (int k = 0; k <= 20; ++k) {
            const Vec3 p = glm::mix(path[i - 1], path[i], k / 20.0f);
            EXPECT_FALSE(insideWall(p, 0.2f)) << p.x << ", " << p.z;
        }
    EXPECT_FALSE(f.world.navigation().nearestPoint({0, 0, 0}, 0.3f).has_value()); // inside the wall
    EXPECT_TRUE(f.world.navigation().nearestPoint({-5, 0, 0}).has_value());
}

TEST(NavigationAgent, AgentWalksAroundAndStopsAtItsStoppingDistance) {
    Fixture f;
    f.agent->stoppingDistance = 1.0f;
    f.agent->setDestination({5, 0, 0});
    bool wentAround = false;
    for (int i = 0; i < 60 * 15; ++i) {
        f.world.runFrame();
        const Vec3 p = f.agentBody->position();
        EXPECT_FALSE(insideWall(p, 0.2f)) << "frame " << i;
        wentAround = wentAround || std::abs(p.z) > 4.0f;
    }
    EXPECT_TRUE(wentAround);
    EXPECT_NEAR(f.agent->remainingDistance(), 1.0f, 1e-3f);
    EXPECT_EQ(f.agent->currentSpeed(), 0.0f);
    const Vec3 p = f.agentBody->position();
    EXPECT_NEAR(glm::distance(p, Vec3(5, 0, 0)), 1.0f,
                0.05f); // the mesh lies within a cell height of the floor
    EXPECT_GT(p.x, 3.0f);
}

} // namespace
