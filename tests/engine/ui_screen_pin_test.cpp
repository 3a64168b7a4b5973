// Screen pins: a point in view is marked where it is; one off screen or behind the eye is marked at
// the screen's edge on its side, with the direction towards it.
#include <gtest/gtest.h>

#include "engine/ui/screen_pin.h"

namespace {

TEST(ScreenPin, MarksThePointOrTheEdgeOnItsSide) {
    // An eye at the origin looking along +z, 90 degrees high, on a 1280x720 view, icons 40 px inside.
    const engine::PinEye eye{{0, 0, 0}, engine::kIdentityRotation, engine::Lens{90.0f}};
    struct Case {
        const char* name;
        engine::Vec3 point;
        bool inView;
        glm::vec2 at;
        glm::vec2 toward; // checked off screen only
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 10}, true, {640, 360}, {}},
        {"ahead, up and right", {2, 1, 10}, true, {640 + 72, 360 - 36}, {}},
        {"far to the right", {30, 0, 10}, false, {1240, 360}, {1, 0}},
        {"above the view", {0, 30, 10}, false, {640, 40}, {0, -1}},
        {"behind, to the left", {-5, 0, -10}, false, {40, 360}, {-1, 0}},
        {"straight behind reads as below", {0, 0, -10}, false, {640, 680}, {0, 1}},
    };
    for (const auto& c : cases) {
        const engine::PinPlacement pin = engine::placePin(c.point, eye, {1280, 720}, {40, 40}, {1240, 680});
        EXPECT_EQ(pin.inView, c.inView) << c.name;
        EXPECT_NEAR(pin.at.x, c.at.x, 0.01f) << c.name;
        EXPECT_NEAR(pin.at.y, c.at.y, 0.01f) << c.name;
        if (!c.inView) {
            EXPECT_NEAR(pin.toward.x, c.toward.x, 1e-4f) << c.name;
            EXPECT_NEAR(pin.toward.y, c.toward.y, 1e-4f) << c.name;
        }
        EXPECT_NEAR(pin.distance, glm::length(c.point), 1e-3f) << c.name;
    }
}

TEST(ScreenPin, KeepsClearOfTheTopBar) {
    // In view but under the HUD's top bar (the room starts 130 px down): shown at the room's top.
    const engine::PinEye eye{{0, 0, 0}, engine::kIdentityRotation, engine::Lens{90.0f}};
    const auto pin = engine::placePin({0, 7, 10}, eye, {1280, 720}, {40, 130}, {1240, 680});
    EXPECT_FALSE(pin.inView);
    EXPECT_NEAR(pin.at.y, 130.0f, 0.01f);
    EXPECT_LT(pin.toward.y, -0.99f) << "pointing up at it";
}

TEST(ScreenPin, FollowsTheEyesTurn) {
    // Turned a quarter to the right (looking along +x), a point on +x is ahead, one on +z to the left.
    const engine::PinEye eye{
        {0, 0, 0}, glm::angleAxis(glm::radians(90.0f), engine::Vec3{0, 1, 0}), engine::Lens{90.0f}};
    EXPECT_TRUE(engine::placePin({10, 0, 0}, eye, {1280, 720}, {40, 40}, {1240, 680}).inView);
    const auto left = engine::placePin({0, 0, 10}, eye, {1280, 720}, {40, 40}, {1240, 680});
    EXPECT_FALSE(left.inView);
    EXPECT_LT(left.toward.x, -0.99f);
}

} // namespace
