// The task marker's pin as the players draw it: only through a camera that trails the player (not a
// cut scene's fixed camera), and never hidden under the minimap in the screen's top right corner.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/player/ui/draw_list.h"
#include "app/player/ui/font.h"
#include "app/player/ui/overlay.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/media/camera.h"
#include "engine/motion/follow_camera.h"
#include "engine/ui/minimap.h"
#include "engine/ui/screen_pin.h"
#include "engine/ui/ui.h"
#include "tests/fixtures/game_font.h"

namespace {

const glm::vec4 kPinColour{1, 0, 1, 1}; // nothing else in the fixture is drawn in it

// A body with a follow camera behind it, a cut-scene camera (off), a pinned marker, a live stick and
// a minimap in the top right corner (200 px across, 20 px in from the edges).
class Pins : public ::testing::Test {
protected:
    void SetUp() override {
        world.addScene("Fixture", [this](engine::Scene& s) {
            auto& body = s.createRoot("Body");
            auto& follow = s.createRoot("FollowCamera");
            follow.add<engine::Camera>();
            follow.add<engine::FollowCamera>().setTarget(&body);
            cut = &s.createRoot("CutSceneCamera");
            cut->add<engine::Camera>();
            cut->setLocalPosition({0, 3, -6});
            cut->setActive(false);
            marker = &s.createRoot("Marker");
            marker->add<engine::ScreenPin>().colour = kPinColour;
            auto& canvas = s.createRoot("Canvas");
            canvas.add<engine::Canvas>();
            auto& panel = canvas.createChild("Walk");
            auto& stickRect = panel.add<engine::RectTransform>();
            stickRect.setAnchor({0, 0});
            stickRect.position = {170, 170};
            stickRect.size = {240, 240};
            panel.add<engine::Joystick>();
            auto& map = canvas.createChild("Map");
            auto& mapRect = map.add<engine::RectTransform>();
            mapRect.setAnchor({1, 1});
            mapRect.position = {-120, -120};
            mapRect.size = {200, 200};
            map.add<engine::MapDisplay>();
        });
        ASSERT_TRUE(world.loadSceneNow(0));
    }
    // The pin's vertices on a frame drawn at 1280x720.
    std::vector<glm::vec2> pinDrawn() {
        world.runFrame();
        list.clear();
        overlay.draw(world, {1280, 720}, list);
        std::vector<glm::vec2> at;
        for (const player::UiVertex& v : list.vertices())
            if (v.rgba[0] == 255 && v.rgba[1] == 0 && v.rgba[2] == 255) at.push_back({v.x, v.y});
        return at;
    }

    engine::World world;
    player::DrawList list{fixture::gameFont()};
    player::Overlay overlay;
    engine::SceneObject* cut = nullptr;
    engine::SceneObject* marker = nullptr;
};

TEST_F(Pins, APinShowsThroughTheFollowCameraButNotThroughACutScenesCamera) {
    marker->setLocalPosition({0, 0, 10});
    EXPECT_FALSE(pinDrawn().empty());
    cut->setActive(true);
    EXPECT_TRUE(pinDrawn().empty());
    cut->setActive(false);
    EXPECT_FALSE(pinDrawn().empty());
}

TEST_F(Pins, APinAtTheTopRightEdgeGoesBelowTheMinimap) {
    // Ahead, far to the right and a little up: off the view's right edge, near its top.
    marker->setLocalPosition({20, 8, 10});
    const std::vector<glm::vec2> at = pinDrawn();
    ASSERT_FALSE(at.empty());
    const float top =
        std::min_element(at.begin(), at.end(), [](glm::vec2 a, glm::vec2 b) { return a.y < b.y; })->y;
    const float right =
        std::max_element(at.begin(), at.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; })->x;
    EXPECT_GT(right, 900.0f) << "on the right, towards the marker";
    EXPECT_GE(top, 220.0f) << "under the minimap, which ends 220 px down";
}

TEST_F(Pins, APinNeverSitsUnderTheThumbOnTheStick) {
    // Markers on the ground all round the body: wherever one shows, no part of its pin is drawn in
    // the stick's ring (240 px across, its middle 170 px in from the lower left corner).
    const glm::vec2 stick{170, 720 - 170};
    for (float x = -12; x <= 12; x += 2)
        for (float z = -12; z <= 12; z += 2) {
            marker->setLocalPosition({x, 0, z});
            for (const glm::vec2 v : pinDrawn())
                EXPECT_GE(glm::distance(v, stick), 120.0f) << "marker at " << x << ", " << z;
        }
}

} // namespace
