// The follow camera trails its target from behind and above, and keeps trailing the walker when a
// change of clothes hides the target and shows a sibling outfit in its place.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/motion/character_controller.h"
#include "engine/motion/follow_camera.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

TEST(FollowCamera, TrailsTheTargetOrTheOutfitShownInItsPlace) {
    engine::World world;
    SceneObject* outfits[2] = {};
    engine::FollowCamera* camera = nullptr;
    world.addScene("Street", [&](engine::Scene& scene) {
        SceneObject& body = scene.createRoot("Body");
        for (int i = 0; i < 2; ++i) {
            outfits[i] = &body.createChild("Outfit" + std::to_string(i));
            outfits[i]->add<engine::ThirdPersonController>();
        }
        outfits[1]->setActive(false);
        outfits[1]->setLocalPosition({20, 0, 0});
        camera = &scene.createRoot("Camera").add<engine::FollowCamera>();
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    camera->setTarget(outfits[0]);
    world.runFrame();
    const Vec3 behind = camera->object().position();
    EXPECT_NEAR(behind.x, 0.0f, 1e-4f);
    EXPECT_LT(behind.z, 0.0f);
    EXPECT_GT(behind.y, 0.0f);

    outfits[0]->setActive(false); // the change of clothes
    outfits[1]->setActive(true);
    world.runFrame();
    EXPECT_EQ(camera->target(), outfits[0]);
    EXPECT_EQ(camera->followed(), outfits[1]);
    EXPECT_NEAR(camera->object().position().x, 20.0f, 1e-4f);
}

} // namespace
