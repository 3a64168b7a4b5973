// Paths steer round the people in the way (NavObstacle), whom the bake leaves out: round the open side
// of one who stands in the way, the other side of one against a wall; one who stands at the goal, off
// to the side or hidden leaves the path as the mesh gives it. A guide's way is the one round the
// people where they stood when it was planned, however late it is first read; it bends round walls
// for the screen pin, which marks its corner, but a step aside for a person is no wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/world.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/nav_obstacle.h"
#include "engine/motion/navigation.h"
#include "engine/motion/path_guide.h"
#include "engine/physics/collider.h"
#include "tools/navbake/bake.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// Horizontal distance from `p` to the nearest point of the path.
float nearestOnPath(const std::vector<Vec3>& path, const Vec3& p) {
    float best = 1e9f;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const glm::vec2 a{path[i].x, path[i].z}, b{path[i + 1].x, path[i + 1].z}, q{p.x, p.z};
        const glm::vec2 d = b - a;
        const float t =
            glm::dot(d, d) > 0 ? std::clamp(glm::dot(q - a, d) / glm::dot(d, d), 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::length(a + d * t - q));
    }
    return best;
}

struct Case {
    const char* name;
    Vec3 person;
    bool shown;
    bool wallNorth; // a wall just north of the way, from x -6 to 6
    Vec3 goal;
    float keepsClear; // the least distance from the person to the path
    std::size_t mostCorners;
};

TEST(PeopleInTheWay, PathsGoRoundThemWhereTheyStand) {
    const Case cases[] = {
        {"in the way", {0, 0, 0}, true, false, {6, 0, 0}, 0.8f, 8},
        {"against a wall", {0, 0, -0.1f}, true, true, {6, 0, 0}, 0.8f, 8},
        {"at the goal", {6.4f, 0, 0}, true, false, {6, 0, 0}, 0.0f, 2},
        {"off to the side", {0, 0, 2.5f}, true, false, {6, 0, 0}, 2.0f, 2},
        {"hidden", {0, 0, 0}, false, false, {6, 0, 0}, 0.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        world.navigation().setBaker(
            [](const auto& geometry, const auto& settings) { return navbake::bake(geometry, settings); });
        world.addScene("Fixture", [&](engine::Scene& scene) {
            scene.createRoot("Floor").add<engine::NavSurface>().size = {20, 0, 20};
            if (c.wallNorth) {
                SceneObject& wall = scene.createRoot("Wall");
                wall.setLocalPosition({0, 1, 0.9f});
                wall.add<engine::BoxCollider>().size = {12, 2, 0.4f};
            }
            SceneObject& person = scene.createRoot("Person");
            person.setLocalPosition(c.person);
            auto& body = person.add<engine::CapsuleCollider>();
            body.center = {0, 0.9f, 0};
            person.add<engine::NavObstacle>();
            person.setActive(c.shown);
        });
        ASSERT_TRUE(world.loadSceneNow(0));
        const std::vector<Vec3> path = world.navigation().findPath({-6, 0, 0}, c.goal);
        ASSERT_GE(path.size(), 2u);
        EXPECT_LE(path.size(), c.mostCorners);
        EXPECT_NEAR(glm::distance(path.back(), c.goal), 0.0f, 0.2f) << "it still gets there";
        EXPECT_GE(nearestOnPath(path, c.person), c.keepsClear);
        if (c.wallNorth) {
            for (const Vec3& corner : path) EXPECT_LT(corner.z, 0.4f) << "round the open side";
        }
    }
}

TEST(PeopleInTheWay, AGuidesWayIsTheOnePlannedWhenItWentStale) {
    engine::World world;
    world.navigation().setBaker(
        [](const auto& geometry, const auto& settings) { return navbake::bake(geometry, settings); });
    SceneObject* person = nullptr;
    SceneObject* walker = nullptr;
    SceneObject* goal = nullptr;
    engine::PathGuide* guide = nullptr;
    world.addScene("Fixture", [&](engine::Scene& scene) {
        scene.createRoot("Floor").add<engine::NavSurface>().size = {20, 0, 20};
        person = &scene.createRoot("Person");
        person->add<engine::CapsuleCollider>().center = {0, 0.9f, 0};
        person->add<engine::NavObstacle>();
        walker = &scene.createRoot("Walker");
        walker->setLocalPosition({-6, 0, 0});
        goal = &scene.createRoot("Goal");
        goal->setLocalPosition({6, 0, 0});
        SceneObject& camera = scene.createRoot("Camera");
        camera.add<engine::FollowCamera>().setTarget(walker);
        guide = &scene.createRoot("Guide").add<engine::PathGuide>();
        guide->follow = &camera;
        guide->goal = goal;
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    world.runFrame(); // plans the way, round the person
    const std::vector<Vec3> planned = world.navigation().findPath(walker->position(), goal->position());
    ASSERT_GE(nearestOnPath(planned, person->position()), 0.8f);
    person->setPosition({0, 0, 6}); // out of the way, but the way is not stale yet
    world.runFrame();
    EXPECT_EQ(guide->path(), planned);
}

// The screen pin marks the way's next corner only while a wall stands between: a person in the way
// bends the trail, not the pin, which stays over the goal the player can see.
TEST(PeopleInTheWay, AGuidesWayBendsRoundWallsNotRoundPeople) {
    struct Row {
        const char* name;
        bool person, wall;
        bool bendsRoundWalls;
    } const rows[] = {
        {"a person in the way", true, false, false},
        {"a wall in the way", false, true, true},
        {"both", true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine::World world;
        world.navigation().setBaker(
            [](const auto& geometry, const auto& settings) { return navbake::bake(geometry, settings); });
        engine::PathGuide* guide = nullptr;
        world.addScene("Fixture", [&](engine::Scene& scene) {
            scene.createRoot("Floor").add<engine::NavSurface>().size = {20, 0, 20};
            if (row.wall) {
                SceneObject& wall = scene.createRoot("Wall");
                wall.setLocalPosition({2, 1, 0});
                wall.add<engine::BoxCollider>().size = {0.4f, 2, 6};
            }
            SceneObject& person = scene.createRoot("Person");
            person.setLocalPosition({-2, 0, 0});
            person.add<engine::CapsuleCollider>().center = {0, 0.9f, 0};
            person.add<engine::NavObstacle>();
            person.setActive(row.person);
            SceneObject& walker = scene.createRoot("Walker");
            walker.setLocalPosition({-6, 0, 0});
            SceneObject& goal = scene.createRoot("Goal");
            goal.setLocalPosition({6, 0, 0});
            SceneObject& camera = scene.createRoot("Camera");
            camera.add<engine::FollowCamera>().setTarget(&walker);
            guide = &scene.createRoot("Guide").add<engine::PathGuide>();
            guide->follow = &camera;
            guide->goal = &goal;
        });
        ASSERT_TRUE(world.loadSceneNow(0));
        world.runFrame();
        EXPECT_TRUE(guide->bends()) << "the trail goes round";
        EXPECT_EQ(guide->bendsRoundWalls(), row.bendsRoundWalls);
    }
}

} // namespace
