// Transforms: world and local placement through a parent chain, Euler angles, the look rotation.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"

namespace {

using engine::Vec3;

void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Transform, WorldAndLocalPlacementRoundTripThroughParents) {
    engine::World world;
    engine::SceneObject& parent = world.createObject("parent");
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    engine::SceneObject& child = parent.createChild("child");
    child.setLocalPosition({0, 0, 1});

    expectNear(child.position(), {12, 0, 0}); // +z turned onto +x, scaled by 2
    child.setPosition({10, 4, 0});
    expectNear(child.localPosition(), {0, 2, 0});

    child.setRotation(engine::fromEulerDegrees({0, 0, 0}));
    expectNear(child.localEulerAngles(), {0, 270, 0});

    child.setParent(nullptr); // keeps its world placement
    expectNear(child.position(), {10, 4, 0});
    expectNear(child.localPosition(), {10, 4, 0});
}

// World placements are kept between reads: each move anywhere above an object must show in its
// next read, whatever was read before. The reference composes the local placements afresh.
TEST(Transform, WorldPlacementFollowsEveryMoveAboveItAfterItWasRead) {
    engine::World world;
    engine::SceneObject& top = world.createObject("top");
    engine::SceneObject& middle = top.createChild("middle");
    engine::SceneObject& leaf = middle.createChild("leaf");
    engine::SceneObject& other = world.createObject("other");
    other.setLocalPosition({0, 5, 0});
    leaf.setLocalPosition({0, 0, 1});
    auto composed = [](const engine::SceneObject& o) {
        glm::mat4 m{1.0f};
        for (const engine::SceneObject* at = &o; at; at = at->parent())
            m = glm::translate(glm::mat4{1.0f}, at->localPosition()) * glm::mat4_cast(at->localRotation()) *
                glm::scale(glm::mat4{1.0f}, at->localScale()) * m;
        return Vec3(m[3]);
    };
    struct Move {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Move> moves = {
        {"top moves",
         [&] {
             top.setLocalPosition({3, 0, 0});
         }},
        {"top turns",
         [&] {
             top.setLocalEulerAngles({0, 90, 0});
         }},
        {"middle grows",
         [&] {
             middle.setLocalScale({2, 2, 2});
         }},
        {"middle placed in the world",
         [&] {
             middle.setPosition({1, 1, 1});
         }},
        {"top turned again",
         [&] {
             top.setRotation(engine::fromEulerDegrees({0, 0, 90}));
         }},
        {"middle under another parent", [&] { middle.setParent(&other, false); }},
        {"the new parent moves",
         [&] {
             other.setLocalPosition({0, -5, 2});
         }},
        {"the leaf alone moves",
         [&] {
             leaf.setLocalPosition({1, 0, 0});
         }},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        (void)leaf.position(); // read, so that a kept placement could go stale
        (void)leaf.rotation();
        move.apply();
        expectNear(leaf.position(), composed(leaf));
        expectNear(leaf.rotation() * Vec3{0, 0, 1}, middle.parent()->localRotation() *
                                                        middle.localRotation() * leaf.localRotation() *
                                                        Vec3{0, 0, 1});
        // Placed in the world through what is above it as it is now (the next move changes that).
        leaf.setPosition({2, 3, 4});
        expectNear(leaf.position(), {2, 3, 4});
    }
}

// The physics keeps its index of static geometry current through these reports.
TEST(Transform, ObjectsThatReportMovesAreListedOnceUntilTakenAndLeaveTheListWhenFreed) {
    engine::World world;
    engine::SceneObject& door = world.createObject("door");
    engine::SceneObject& gate = world.createObject("gate");
    engine::SceneObject& quiet = world.createObject("quiet");
    door.reportMoves();
    gate.reportMoves();
    std::vector<engine::SceneObject*> moved;

    gate.setLocalEulerAngles({0, 90, 0});
    door.setLocalPosition({1, 0, 0});
    door.setPosition({2, 0, 0});
    quiet.setLocalPosition({1, 0, 0});
    door.createChild("handle").setLocalPosition({0, 1, 0}); // moves with the door, reports nothing
    world.takeMovedObjects(moved);
    EXPECT_EQ(moved, (std::vector<engine::SceneObject*>{&gate, &door}));
    world.takeMovedObjects(moved);
    EXPECT_TRUE(moved.empty());

    gate.setParent(&door);
    world.destroy(door); // the gate goes with it
    world.runFrame();
    world.takeMovedObjects(moved);
    EXPECT_TRUE(moved.empty());
}

TEST(Transform, EulerAnglesReadBackWhatWasSet) {
    for (const Vec3 e : {Vec3{0, 73.71f, 0}, Vec3{10, 20, 30}, Vec3{0, 0, 10}, Vec3{350, 180, 5}}) {
        engine::World world;
        engine::SceneObject& o = world.createObject("o");
        o.setLocalEulerAngles(e);
        expectNear(o.localEulerAngles(), e);
    }
}

TEST(Transform, LookRotationTurnsForwardOntoTheDirectionAndKeepsUpNearUp) {
    struct Case {
        Vec3 forward, up;
    };
    for (const Case c : {Case{{1, 0, 0}, {0, 1, 0}}, Case{{10, 5, 0}, {0, 1, 0}}, Case{{-1, 0, 0}, {0, 0, 1}},
                         Case{{0, 1, 0}, {0, 1, 0}}}) {
        const engine::Quat q = engine::lookRotation(c.forward, c.up);
        expectNear(q * Vec3{0, 0, 1}, glm::normalize(c.forward));
        const Vec3 up = q * Vec3{0, 1, 0};
        EXPECT_NEAR(glm::dot(up, glm::normalize(c.forward)), 0.0f, 1e-4f);
        if (glm::length(glm::cross(c.forward, c.up)) > 1e-3f) {
            EXPECT_GT(glm::dot(up, c.up), 0.0f);
        }
    }
    // Left-handed, y up: looking along +x from the default pose is a turn of +90 degrees about y.
    expectNear(engine::eulerDegrees(engine::lookRotation({1, 0, 0})), {0, 90, 0});
}

// The turn about y alone is, to the last bit, the y of the Euler angles (the walkers turn by it): on
// level turns, tilted ones and views straight up and down.
TEST(Transform, TheTurnAboutYAloneIsTheEulerAnglesY) {
    for (const Vec3 degrees : {Vec3{0, 0, 0}, Vec3{0, 123.4f, 0}, Vec3{0, -75, 0}, Vec3{30, 200, 10},
                               Vec3{-60, 45, 170}, Vec3{90, 30, 0}, Vec3{-90, 300, 0}, Vec3{89.99f, 10, 5}})
        EXPECT_EQ(engine::yawDegrees(engine::fromEulerDegrees(degrees)),
                  engine::eulerDegrees(engine::fromEulerDegrees(degrees)).y)
            << degrees.x << ", " << degrees.y << ", " << degrees.z;
}

} // namespace
