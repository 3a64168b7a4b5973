// A fixed camera placed for a landscape view, on an upright one: it turns by heading as far as
// brings the figure its placement centred into view, leaves the heading of a placement whose figure
// is in view already, tilts down so that a quarter of the taller view's extra height is above the
// designed view's top edge and the rest below its foot, and gives the placement back on a landscape
// view.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/world.h"
#include "engine/media/animator.h"
#include "engine/media/camera.h"
#include "engine/media/model_component.h"
#include "engine/motion/figure_framing.h"
#include "engine/motion/shown_camera.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

TEST(FigureFraming, OnAnUprightViewItTurnsAsFarAsBringsTheFigureIntoView) {
    struct Row {
        const char* name;
        float figureDegrees; // to the right of the placement's axis
        glm::vec2 view;
        bool turns;
    };
    const Row rows[] = {
        {"aside, upright", 35.0f, {390, 844}, true},
        {"in the middle, upright", 5.0f, {390, 844}, false},
        {"aside, landscape", 35.0f, {1280, 720}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine::World world;
        SceneObject* camera = nullptr;
        SceneObject* figure = nullptr;
        world.addScene("S", [&](engine::Scene& scene) {
            camera = &scene.createRoot("Camera");
            camera->add<engine::Camera>().fieldOfView = 55.0f;
            camera->add<engine::FigureFraming>();
            camera->setLocalPosition({0, 1, 0});
            figure = &scene.createRoot("Figure");
            engine::ModelAsset body;
            body.boundsMin = {-0.3f, 0.0f, -0.3f};
            body.boundsMax = {0.3f, 1.8f, 0.3f};
            figure->add<engine::Model>().asset = std::make_shared<const engine::ModelFile>(std::move(body));
            figure->add<engine::Animator>();
            const float a = glm::radians(row.figureDegrees);
            figure->setLocalPosition(Vec3(std::sin(a), 0.0f, std::cos(a)) * 8.0f);
        });
        ASSERT_TRUE(world.loadSceneNow(0));
        world.setViewSize(row.view.x, row.view.y);
        const engine::Quat placed = camera->localRotation();
        world.runFrame();
        const float heading = std::atan2(camera->forward().x, camera->forward().z);
        EXPECT_EQ(std::abs(heading) > 1e-4f, row.turns);
        const auto at = engine::viewPoint(*camera, figure->position() + Vec3(0, 0.9f, 0), row.view);
        ASSERT_TRUE(at);
        EXPECT_GT(at->x, 0.0f);
        EXPECT_LT(at->x, row.view.x);
        EXPECT_NEAR(camera->right().y, 0.0f, 1e-4f) << "the horizon stays level";
        // The designed view's top edge was 27.5 degrees above level; the taller one's is a quarter of
        // its extra height above that (none on a landscape view).
        const float down = glm::degrees(std::asin(-camera->forward().y));
        const float half =
            0.5f * engine::shownFieldOfView(camera->get<engine::Camera>()->lens(), row.view.x / row.view.y);
        EXPECT_NEAR(half - down, 27.5f + 0.25f * (2.0f * half - 55.0f), 0.01f);
        world.setViewSize(1280, 720);
        world.runFrame();
        EXPECT_EQ(camera->localRotation(), placed) << "the placement given back";
    }
}

// A camera that rides along (the game moves it every frame, never turning it) keeps one framing:
// what was applied is not taken for a new placement and turned again.
TEST(FigureFraming, ACameraMovedWithoutTurningKeepsItsFraming) {
    engine::World world;
    SceneObject* camera = nullptr;
    world.addScene("S", [&](engine::Scene& scene) {
        camera = &scene.createRoot("Camera");
        camera->add<engine::Camera>().fieldOfView = 55.0f;
        camera->add<engine::FigureFraming>();
        camera->setLocalEulerAngles({28.4f, 0.0f, 0.0f});
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    world.setViewSize(390, 844);
    world.runFrame();
    const engine::Quat framed = camera->localRotation();
    for (int i = 0; i < 30; ++i) {
        camera->setLocalPosition({0.0f, 1.0f, 0.1f * static_cast<float>(i)});
        world.runFrame();
    }
    EXPECT_LT(glm::degrees(glm::angle(camera->localRotation() * glm::conjugate(framed))), 0.01f);
    world.setViewSize(1280, 720);
    world.runFrame();
    EXPECT_NEAR(camera->localEulerAngles().x, 28.4f, 0.01f) << "the placement given back";
}

} // namespace
