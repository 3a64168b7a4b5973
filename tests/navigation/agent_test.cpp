// The navigation agent: it walks around an obstacle and stops at its stopping distance, stays on the
// mesh whatever its destination does each frame, says once that a destination is off the mesh, and
// waits rather than walk through a body in its way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/motion/nav_agent.h"
#include "engine/motion/navigation.h"
#include "engine/physics/collider.h"
#include "tools/navbake/bake.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// A 20 x 20 floor with a wall across the middle (x = 0, z from -4 to 4) and an agent west of it;
// `extra` adds to the scene.
struct Fixture {
    engine::World world;
    SceneObject* agentBody = nullptr;
    engine::NavAgent* agent = nullptr;
    explicit Fixture(const std::function<void(engine::Scene&)>& extra = {}) {
        world.navigation().setBaker(
            [](const auto& geometry, const auto& settings) { return navbake::bake(geometry, settings); });
        world.addScene("Fixture", [this, extra](engine::Scene& scene) {
            scene.createRoot("Floor").add<engine::NavSurface>().size = {20, 0, 20};
            SceneObject& wall = scene.createRoot("Wall");
            wall.setLocalPosition({0, 1, 0});
            wall.add<engine::BoxCollider>().size = {1, 2, 8};
            agentBody = &scene.createRoot("Follower");
            agentBody->setLocalPosition({-5, 0, 0});
            agent = &agentBody->add<engine::NavAgent>();
            if (extra) extra(scene);
        });
        EXPECT_TRUE(world.loadSceneNow(0));
    }
    // Whether the agent stands on the mesh: at a point of it, at its height.
    bool onMesh() {
        const Vec3 p = agentBody->position();
        const auto at = world.navigation().query()->nearest(p, {0.05f, 0.5f, 0.05f});
        return at && glm::distance(at->position, p) < 0.02f;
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
    float fastest = 0.0f;
    for (int i = 0; i < 60 * 15; ++i) {
        f.world.runFrame();
        const Vec3 p = f.agentBody->position();
        EXPECT_FALSE(insideWall(p, 0.2f)) << "frame " << i;
        wentAround = wentAround || std::abs(p.z) > 4.0f;
        fastest = std::max(fastest, f.agent->currentSpeed());
    }
    EXPECT_TRUE(wentAround);
    EXPECT_FLOAT_EQ(fastest, f.agent->speed);
    EXPECT_NEAR(f.agent->remainingDistance(), 1.0f, 1e-2f);
    EXPECT_EQ(f.agent->currentSpeed(), 0.0f);
    const Vec3 p = f.agentBody->position();
    EXPECT_NEAR(glm::distance(p, Vec3(5, 0, 0)), 1.0f, 0.05f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f); // on the floor, not a cell or two over it
    EXPECT_GT(p.x, 3.0f);
}

// Destinations that move every frame, as a follower's target does: the agent stays on the mesh and
// out of the wall all along, and ends near the point of the mesh nearest to where the target ends.
TEST(NavigationAgent, StaysOnTheMeshWhateverTheDestinationDoesEachFrame) {
    struct Case {
        const char* what;
        std::function<Vec3(int frame)> destination;
        std::optional<Vec3> endsNear; // (x, z) the agent ends near, when it can keep up
    };
    const Case cases[] = {
        {"rising into the air, like a camera",
         [](int i) {
             return Vec3{5, std::min(3.4f, i * 0.02f), 0};
         },
         Vec3{5, 0, 0}},
        {"sweeping sideways",
         [](int i) {
             return Vec3{5, 2.7f, 8.0f * std::sin(i * 0.05f)};
         },
         std::nullopt},
        {"jumping across the wall every frame",
         [](int i) {
             return Vec3{i % 2 ? 1.5f : -1.5f, 0, 0};
         },
         std::nullopt},
        {"inside the wall",
         [](int) {
             return Vec3{0, 1, 0};
         },
         Vec3{-0.9f, 0, 0}},
        {"a little off the floor's edge",
         [](int) {
             return Vec3{11.0f, 0, -3};
         },
         Vec3{9.7f, 0, -3}},
        {"off the mesh and back",
         [](int i) {
             return i % 120 < 60 ? Vec3{40, 0, 40} : Vec3{5, 0, 5};
         },
         Vec3{5, 0, 5}},
        {"far above the mesh",
         [](int i) {
             return Vec3{-5.0f + i * 0.01f, 30.0f, 0};
         },
         Vec3{-5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.agent->stoppingDistance = 0.0f;
        for (int i = 0; i < 900; ++i) {
            f.agent->setDestination(c.destination(i));
            f.world.runFrame();
            ASSERT_TRUE(f.onMesh()) << "frame " << i << " at " << f.agentBody->position().x << ", "
                                    << f.agentBody->position().y << ", " << f.agentBody->position().z;
            ASSERT_FALSE(insideWall(f.agentBody->position(), 0.2f)) << "frame " << i;
        }
        const Vec3 p = f.agentBody->position();
        if (c.endsNear) {
            EXPECT_LT(std::hypot(p.x - c.endsNear->x, p.z - c.endsNear->z), 0.6f) << p.x << ", " << p.z;
        }
    }
}

TEST(NavigationAgent, ADestinationOffTheMeshStopsTheAgentAndIsLoggedOnce) {
    Fixture f;
    int said = 0;
    const int sink = engine::log().addSink([&](const engine::LogLine& line) {
        said += line.text.find("is not near the navigation mesh") != std::string::npos;
    });
    f.agent->setDestination({5, 0, 5});
    for (int i = 0; i < 30; ++i) f.world.runFrame();
    const Vec3 stoppedAt = f.agentBody->position();
    for (int i = 0; i < 120; ++i) {
        f.agent->setDestination({40, 0, 40});
        f.world.runFrame();
    }
    EXPECT_EQ(said, 1);
    EXPECT_FALSE(f.agent->hasPath());
    EXPECT_LT(glm::distance(f.agentBody->position(), stoppedAt), 0.1f); // braked, not walked on
    f.agent->setDestination({5, 0, 5});
    for (int i = 0; i < 60 * 6; ++i) f.world.runFrame();
    EXPECT_LT(glm::distance(f.agentBody->position(), Vec3(5, 0, 5)), 0.05f);
    engine::log().removeSink(sink);
}

// A player's body: a kinematic capsule.
SceneObject& addBody(engine::Scene& scene, const Vec3& at) {
    SceneObject& body = scene.createRoot("Player");
    body.setLocalPosition(at);
    body.add<engine::KinematicBody>();
    auto& capsule = body.add<engine::CapsuleCollider>();
    capsule.center = {0, 0.9f, 0};
    capsule.radius = 0.3f;
    capsule.height = 1.8f;
    return body;
}

TEST(NavigationAgent, WaitsBehindABodyInItsWayInsteadOfWalkingThroughIt) {
    SceneObject* body = nullptr;
    Fixture f([&](engine::Scene& scene) { body = &addBody(scene, {-5, 0, 6}); });
    f.agent->setDestination({-5, 0, 9}); // straight through the body
    float nearest = 1e9f;
    for (int i = 0; i < 60 * 6; ++i) {
        f.world.runFrame();
        nearest = std::min(nearest, glm::distance(f.agentBody->position(), body->position()));
    }
    EXPECT_GT(nearest, 0.55f);
    EXPECT_GT(f.agentBody->position().z, 4.5f); // it came up to the body
    EXPECT_LT(f.agentBody->position().z, 6.0f);
}

TEST(NavigationAgent, StepsAsideFromABodyThatWalksIntoIt) {
    SceneObject* body = nullptr;
    Fixture f([&](engine::Scene& scene) { body = &addBody(scene, {-5, 0, 3}); });
    float nearest = 1e9f;
    for (int i = 0; i < 300; ++i) { // straight through where the agent stands, at 1.2 m/s
        body->setLocalPosition({-5.05f, 0, 3.0f - i * 0.02f});
        f.world.runFrame();
        ASSERT_TRUE(f.onMesh()) << "frame " << i;
        nearest = std::min(nearest, std::hypot(f.agentBody->position().x - body->position().x,
                                               f.agentBody->position().z - body->position().z));
    }
    EXPECT_GT(nearest, 0.55f);
}

} // namespace
