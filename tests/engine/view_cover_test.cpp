// How much of the view an object covers as drawn: the rectangle round the boxes of its shown models
// and of those below it, clipped to the view; all of it from inside, none of it from behind.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/world.h"
#include "engine/media/camera.h"
#include "engine/media/model_component.h"
#include "engine/motion/shown_camera.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

TEST(ViewCover, TheRectangleRoundTheShownBoxesClippedToTheView) {
    struct Row {
        const char* name;
        Vec3 at;         // where the unit cube stands, the camera at the origin looking along +z
        bool childShown; // a second cube, a child 1 m to its right
        float cover;
    };
    // At 60 degrees from top to bottom on a square view, the view at distance d is 2 d tan 30 high.
    const float side = 2.0f * 9.5f * std::tan(glm::radians(30.0f)); // across at the cube's near face
    const Row rows[] = {
        {"straight ahead", {0, 0, 10}, false, 1.0f / (side * side)},
        {"with what it carries", {0, 0, 10}, true, 2.0f / (side * side)},
        {"half off the right side", {side / 2, 0, 10}, false, 0.5f / (side * side)},
        {"behind the camera", {0, 0, -10}, false, 0.0f},
        {"around the camera", {0, 0, 0}, false, 1.0f},
        {"reaching past it on both sides", {0, 0, 0.3f}, false, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine::World world;
        SceneObject* cube = nullptr;
        SceneObject* camera = nullptr;
        world.addScene("S", [&](engine::Scene& scene) {
            auto box = std::make_shared<engine::ModelAsset>();
            box->boundsMin = Vec3(-0.5f);
            box->boundsMax = Vec3(0.5f);
            camera = &scene.createRoot("Camera");
            camera->add<engine::Camera>().fieldOfView = 60.0f;
            cube = &scene.createRoot("Cube");
            cube->setLocalPosition(row.at);
            cube->add<engine::Model>().asset = std::make_shared<const engine::ModelFile>(*box);
            SceneObject& carried = cube->createChild("Carried");
            carried.setLocalPosition({1, 0, 0});
            carried.add<engine::Model>().asset = std::make_shared<const engine::ModelFile>(*box);
            carried.setActive(row.childShown);
        });
        ASSERT_TRUE(world.loadSceneNow(0));
        EXPECT_NEAR(engine::viewCover(*camera, *cube, 1.0f), row.cover, 0.01f);
    }
}

} // namespace
