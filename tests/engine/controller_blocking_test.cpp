// The character controller and the vehicle: solid colliders stop them and they slide along walls,
// triggers never block; the controller's input step and its after-input hook; getting in and out.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/media/animator.h"
#include "engine/media/model_component.h"
#include "engine/motion/character_controller.h"
#include "engine/motion/vehicle.h"
#include "engine/physics/collider.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// A player body at the origin with a controller driven by a joystick on a panel, and a wall
// 0.5 thick whose near face is at z = 3.
struct Fixture {
    engine::World world;
    SceneObject* player = nullptr;
    SceneObject* wall = nullptr;
    SceneObject* panel = nullptr;
    engine::ThirdPersonController* controller = nullptr;
    engine::Joystick* stick = nullptr;

    explicit Fixture(bool wallIsTrigger = false, float wallTurn = 0.0f) {
        world.addScene("Fixture", [&](engine::Scene& scene) {
            panel = &scene.createRoot("Panel");
            stick = &panel->add<engine::Joystick>();
            player = &scene.createRoot("Player");
            player->setTag("Player");
            controller = &player->add<engine::ThirdPersonController>();
            controller->joystick = stick;
            player->createChild("Model").add<engine::Animator>();
            wall = &scene.createRoot("Wall");
            wall->setLocalPosition({0, 1, 3.25f});
            wall->setLocalEulerAngles({0, wallTurn, 0});
            auto& box = wall->add<engine::BoxCollider>();
            box.size = {20, 2, 0.5f};
            box.isTrigger = wallIsTrigger;
        });
        EXPECT_TRUE(world.loadSceneNow(0));
    }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) world.runFrame();
    }
};

TEST(ControllerBlocking, SolidWallsStopAndSlideTriggersDoNot) {
    struct Row {
        const char* name;
        bool trigger;
        glm::vec2 stick;
        float minX, maxX, minZ, maxZ;
    };
    const float stop = 3.0f - 0.3f; // the wall's face less the capsule's radius
    const Row rows[] = {
        {"a wall stops it", false, {0, 1}, -0.01f, 0.01f, stop - 0.02f, stop + 0.001f},
        {"a trigger does not", true, {0, 1}, -0.01f, 0.01f, 7.2f, 7.4f},
        {"walking into it at an angle slides along it",
         false,
         {1, 1},
         4.0f,
         6.0f,
         stop - 0.02f,
         stop + 0.001f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f(row.trigger);
        f.stick->set(row.stick);
        f.seconds(3.0); // 7.3 units at full stick, after speeding up
        const Vec3 p = f.player->position();
        EXPECT_GE(p.x, row.minX);
        EXPECT_LE(p.x, row.maxX);
        EXPECT_GE(p.z, row.minZ);
        EXPECT_LE(p.z, row.maxZ);
        EXPECT_EQ(p.y, 0.0f);
    }
}

TEST(ControllerBlocking, TurnedWallDeflectsAlongItsFace) {
    Fixture f(false, 30.0f);
    f.stick->set({0, 1});
    f.seconds(3.0);
    const Vec3 p = f.player->position();
    const Vec3 normal = f.wall->forward();                                        // the wall's thin axis
    EXPECT_NEAR(glm::dot(p - Vec3(0, 0, 3.25f), normal), -(0.25f + 0.3f), 0.02f); // resting on its face
    EXPECT_LT(p.x, -1.0f); // slid off to the side the wall slopes back to
}

// Static geometry that code carries about blocks where it is now, from the next move on, however
// long it stood elsewhere before; also when it moves with an object it was put under.
TEST(ControllerBlocking, MovedWallsBlockWhereTheyAre) {
    struct Row {
        const char* name;
        void (*move)(Fixture&);
        float minZ, maxZ;
    };
    const float stop = 3.0f - 0.3f;
    const Vec3 away{100, 1, 3.25f};
    static const Vec3 home{0, 1, 3.25f};
    const Row rows[] = {
        {"moved out of the way", [](Fixture&) {}, 7.2f, 7.4f},
        {"moved back into the path", [](Fixture& f) { f.wall->setLocalPosition(home); }, stop - 0.02f,
         stop + 0.001f},
        {"carried back by the object it was put under",
         [](Fixture& f) {
             f.wall->setParent(f.panel); // the panel holds no solid of its own
             f.seconds(2.5);
             f.panel->setLocalPosition({-100, 0, 0});
         },
         stop - 0.02f, stop + 0.001f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        f.wall->setLocalPosition(away);
        f.seconds(2.5); // long enough for any periodic look at the geometry to see it there
        row.move(f);
        f.stick->set({0, 1});
        f.seconds(3.0);
        EXPECT_GE(f.player->position().z, row.minZ);
        EXPECT_LE(f.player->position().z, row.maxZ);
    }
}

// Near a marker the stick gives fine control: a touch inside the dead zone stands still, a light push
// steps in slowly, a full push runs.
TEST(ControllerBlocking, TheWalkingSpeedFollowsHowFarTheStickIsPushed) {
    struct Row {
        float push;
        float leastShare, mostShare; // of the walking speed
    } const rows[] = {{0.08f, 0.0f, 0.0f}, {0.3f, 0.02f, 0.15f}, {0.6f, 0.3f, 0.55f}, {1.0f, 1.0f, 1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.push);
        Fixture f;
        f.wall->setLocalPosition({0, -100, 0});
        f.stick->set({0, row.push});
        f.seconds(1.0);
        EXPECT_GE(f.controller->speed(), row.leastShare * f.controller->walkSpeed - 1e-4f);
        EXPECT_LE(f.controller->speed(), row.mostShare * f.controller->walkSpeed + 1e-4f);
    }
}

TEST(ControllerBlocking, InputStepRunsTheHookAndFeedsTheAnimator) {
    Fixture f;
    int hooks = 0;
    f.controller->afterInput = [&](engine::ThirdPersonController& c) {
        ++hooks;
        c.animator()->setFloat("MoveSet_ID", 0.5f);
    };
    f.stick->set({0, 0.5f});
    f.seconds(0.5);
    EXPECT_EQ(hooks, 30);
    EXPECT_NEAR(f.controller->animator()->getFloat("Speed"), f.controller->speed(), 1e-6f);
    EXPECT_GT(f.controller->speed(), 0.0f);
    EXPECT_EQ(f.controller->animator()->getFloat("MoveSet_ID"), 0.5f);

    f.panel->setActive(false); // a panel that is not live reads as no input; the step still runs
    f.seconds(0.5);
    EXPECT_EQ(hooks, 60);
    EXPECT_EQ(f.controller->animator()->getFloat("Speed"), 0.0f);

    f.world.setTimeScale(0.0f); // paused: no input step at all
    f.seconds(0.5);
    EXPECT_EQ(hooks, 60);
}

TEST(ControllerBlocking, VehicleGetsInDrivesIntoTheWallAndGetsOut) {
    Fixture f;
    SceneObject* car = nullptr;
    SceneObject* carCamera = nullptr;
    engine::VehicleController* vehicle = nullptr;
    {
        car = &f.world.createObject("Car");
        car->setLocalPosition({5, 0, -10});
        carCamera = &f.world.createObject("CarCamera");
        carCamera->setActive(false);
        vehicle = &car->add<engine::VehicleController>();
        vehicle->camera = carCamera;
        vehicle->joystick = f.stick;
        // The one at the wheel is dressed as the body that gets in.
        SceneObject& driver = car->createChild("Driver");
        driver.setActive(false);
        driver.add<engine::Model>().file = "models/someone_else";
        vehicle->driver = &driver;
        auto& worn = f.player->add<engine::Model>();
        worn.file = "models/the_player";
        worn.asset = std::make_shared<engine::ModelFile>(engine::ModelAsset{});
    }
    SceneObject& driver = car->child(0);
    f.stick->set({0, 1});
    f.seconds(1.0);
    EXPECT_EQ(car->position(), Vec3(5, 0, -10)); // not driven before getting in

    vehicle->getIn();
    EXPECT_TRUE(carCamera->activeSelf());
    EXPECT_FALSE(f.player->activeSelf()); // the "Player"-tagged body
    EXPECT_TRUE(driver.activeSelf());
    EXPECT_EQ(driver.get<engine::Model>()->file, "models/the_player");
    EXPECT_EQ(driver.get<engine::Model>()->asset, f.player->get<engine::Model>()->asset);
    f.seconds(6.0);
    const float front = 3.0f - vehicle->size.z * 0.5f;
    EXPECT_NEAR(car->position().z, front, 0.05f);
    EXPECT_LE(car->position().z, front + 0.001f);
    EXPECT_NEAR(vehicle->speed(), 0.0f, 1e-3f);

    vehicle->getOut();
    EXPECT_FALSE(carCamera->activeSelf());
    EXPECT_TRUE(f.player->activeSelf());
    EXPECT_FALSE(driver.activeSelf());
    EXPECT_NEAR(glm::distance(f.player->position(), car->position()), 1.6f, 0.01f);
}

} // namespace
