// The minimap: the shown markers of active objects round what the follow camera trails (pinned to
// the rim when out of range), turned with the camera; the car while it is driven; the town's
// footprints cut to the disc, lower ones first.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/media/camera.h"
#include "engine/media/shape.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/vehicle.h"
#include "engine/ui/minimap.h"

namespace {

void expectNear(glm::vec2 got, glm::vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

// A body at (10, 0, 10) followed by a camera that stands elsewhere, markers round it, a car and a
// town of a ground plane and one building.
class Minimap : public ::testing::Test {
protected:
    void SetUp() override {
        world.addScene("Fixture", [this](engine::Scene& scene) {
            body = &scene.createRoot("Body");
            body->setLocalPosition({10, 0, 10});
            camera = &scene.createRoot("Camera");
            camera->setLocalPosition({0, 3, -20}); // far from the body: the map must not centre here
            follow = &camera->add<engine::FollowCamera>();
            auto marker = [&](const char* name, engine::Vec3 at) {
                engine::SceneObject& o = scene.createRoot(name);
                o.setLocalPosition(at);
                auto& m = o.add<engine::MinimapMarker>();
                m.show();
                return &m;
            };
            task = marker("Task", {40, 0, -5});
            hidden = marker("Done", {12, 0, 12});
            far = marker("Far", {130, 0, 10});
            inactive = marker("Off", {11, 0, 10});
            auto& carObject = scene.createRoot("Car");
            carObject.setLocalPosition({-50, 0, 10});
            car = &carObject.add<engine::VehicleController>();
            auto& town = scene.createRoot("Town");
            auto& ground = town.createChild("Ground");
            auto& groundShape = ground.add<engine::Shape>();
            groundShape.kind = engine::ShapeKind::Plane;
            groundShape.size = {400, 1, 400};
            auto& house = town.createChild("House");
            house.setLocalPosition({10, 1.5f, 25}); // 15 ahead of the body, 10 deep, 4 wide
            house.add<engine::Shape>().size = {4, 3, 10};
            auto& stone = town.createChild("Stone"); // a prop, too small for the map
            stone.setLocalPosition({12, 0, 12});
            stone.add<engine::Shape>().size = {0.5f, 0.5f, 0.5f};
            map = &scene.createRoot("Map").add<engine::MapDisplay>();
            map->centre = camera;
            map->vehicle = car;
            map->town = town;
            map->range = 60;
            map->driveRange = 120;
        });
        ASSERT_TRUE(world.loadSceneNow(0));
        follow->setTarget(body);
        camera->setLocalEulerAngles({0, 0, 0}); // looking along +z, whatever the target's placement did
        hidden->hide();
        inactive->object().setActive(false);
    }
    engine::World world;
    engine::SceneObject* body = nullptr;
    engine::SceneObject* camera = nullptr;
    engine::FollowCamera* follow = nullptr;
    engine::MinimapMarker *task = nullptr, *hidden = nullptr, *far = nullptr, *inactive = nullptr;
    engine::VehicleController* car = nullptr;
    engine::MapDisplay* map = nullptr;
};

TEST_F(Minimap, ShowsTheShownMarkersRoundTheBodyAndPinsTheFarOnesToTheRim) {
    const auto blips = map->blips(world);
    ASSERT_EQ(blips.size(), 2u);
    expectNear(blips[0].at, {0.5f, -0.25f}, "the task, in range");
    EXPECT_FALSE(blips[0].pinned);
    EXPECT_EQ(blips[0].colour, task->colour);
    expectNear(blips[1].at, {1.0f, 0.0f}, "the far one, on the rim towards it");
    EXPECT_TRUE(blips[1].pinned);
}

TEST_F(Minimap, TurnsWithTheCameraAndFollowsTheCarWhileItIsDriven) {
    // The camera looks along +x: +x is up on the map, and -z to the right.
    camera->setLocalEulerAngles({0, 90, 0});
    body->setLocalEulerAngles({0, 90, 0});
    auto picture = map->picture(world);
    ASSERT_EQ(picture.blips.size(), 2u);
    expectNear(picture.blips[0].at, {0.25f, 0.5f}, "the task turned with the camera");
    expectNear(picture.heading, {0.0f, 1.0f}, "the body faces up the map");

    car->getIn();
    const engine::MapDisplay::Frame f = map->frame();
    EXPECT_EQ(f.body, &car->object());
    EXPECT_FLOAT_EQ(f.range, 120.0f);
    picture = map->picture(world);
    expectNear(picture.blips[0].at, {90.0f / 120.0f, -15.0f / 120.0f}, "round the car, at the drive range");
}

TEST_F(Minimap, ShowsWhereACutSceneIsSeenFromWhileTheBodyIsHidden) {
    // The scene's camera looks along +x from (100, 5, 10), far from the body.
    engine::SceneObject& cut = world.currentScene()->createRoot("CutSceneCamera");
    cut.add<engine::Camera>();
    cut.setLocalPosition({100, 5, 10});
    cut.setLocalEulerAngles({30, 90, 0});
    body->setActive(false);
    engine::MapDisplay::Frame f = map->frame();
    expectNear({f.centre.x, f.centre.z}, {100, 10}, "round the cut scene's camera");
    expectNear({f.up.x, f.up.z}, {1, 0}, "turned with it");
    EXPECT_EQ(f.body, nullptr) << "no body's heading to draw";
    cut.setActive(false); // no cut scene: the hidden body's place, as before
    f = map->frame();
    expectNear({f.centre.x, f.centre.z}, {10, 10}, "round the body");
    body->setActive(true);
    cut.setActive(true); // a scene the body stays in view for: round the body
    EXPECT_EQ(map->frame().body, body);
}

TEST_F(Minimap, DrawsTheTownFromAboveCutToTheDisc) {
    const auto picture = map->picture(world);
    ASSERT_EQ(picture.town.size(), 2u) << "the ground and the house; the stone is a prop";
    // The ground (lower) first, cut to the disc: every point on or inside the rim.
    for (const glm::vec2 p : picture.town[0].outline) EXPECT_LE(glm::length(p), 1.0f + 1e-4f);
    EXPECT_GE(picture.town[0].outline.size(), 40u) << "the ground covers the whole disc";
    // The house: 4 wide and 10 deep, from 10 to 20 ahead of the body.
    const auto& house = picture.town[1].outline;
    ASSERT_EQ(house.size(), 4u);
    glm::vec2 low{10.0f}, high{-10.0f};
    for (const glm::vec2 p : house) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    expectNear(low * 60.0f, {-2.0f, 10.0f}, "the house's near left corner");
    expectNear(high * 60.0f, {2.0f, 20.0f}, "its far right corner");
}

} // namespace
