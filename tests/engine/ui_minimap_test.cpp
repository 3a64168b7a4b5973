// The minimap draws the markers that are shown, on active objects, within range of its centre.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/minimap.h"

namespace {

TEST(Minimap, DrawsShownMarkersOfActiveObjectsInRange) {
    engine::World world;
    engine::MinimapMarker *near = nullptr, *hidden = nullptr, *inactive = nullptr;
    engine::MapDisplay* map = nullptr;
    world.addScene("Fixture", [&](engine::Scene& scene) {
        engine::SceneObject& player = scene.createRoot("Player");
        player.setLocalPosition({10, 0, 10});
        auto marker = [&](const char* name, engine::Vec3 at) {
            engine::SceneObject& o = scene.createRoot(name);
            o.setLocalPosition(at);
            auto& m = o.add<engine::MinimapMarker>();
            m.show();
            return &m;
        };
        near = marker("Task", {40, 0, -5});
        hidden = marker("Done", {12, 0, 12});
        marker("Far", {100, 0, 10});
        inactive = marker("Off", {11, 0, 10});
        map = &scene.createRoot("Map").add<engine::MapDisplay>();
        map->centre = player;
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    hidden->hide();
    inactive->object().setActive(false);
    const auto blips = map->blips(world);
    ASSERT_EQ(blips.size(), 1u);
    EXPECT_EQ(blips[0].at, glm::vec2(0.5f, -0.25f));
    EXPECT_EQ(blips[0].colour, near->colour);
}

} // namespace
