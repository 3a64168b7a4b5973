// Tweens of local positions and Euler angles: leg timing by speed and by time, both eases,
// ping-pong legs, replacement, pausing while inactive, exact end values and the short way round.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/world.h"
#include "engine/motion/tween.h"

namespace {

using engine::SceneObject;
using engine::TweenSpec;
using engine::Vec3;

// Each test builds its own world and box, so no tween carries over. The box starts at (0, 1, 2):
// with y and z away from 0, an axis that a tween was not given shows up if it is moved or reset.
// The scene builder captures this and fills box, so a Fixture has to stay where it was
// constructed.
struct Fixture {
    engine::World world; // 60 frames a second
    SceneObject* box = nullptr;
    Fixture() {
        world.addScene("Fixture", [this](engine::Scene& scene) {
            box = &scene.createRoot("Box");
            box->setLocalPosition({0, 1, 2});
        });
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(world.loadSceneNow(0));
    }
    engine::Tweens& tweens() { return world.tweens(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame();
    }
    float x() const { return box->localPosition().x; }
};

TEST(TweenMotion, LegLengthByTimeAndBySpeedAndExactEnd) {
    struct Row {
        const char* name;
        TweenSpec tween;
        int frames; // the leg's length at 60 frames a second
    };
    // Speed rows measure from the box's start: z goes from 2 to 6, so the fourth row covers
    // sqrt(3² + 4²) = 5 units, and 5 / 2.5 = 2 s = 120 frames. Each row must give x, since the
    // checks below read it without testing for it.
    const Row rows[] = {
        {"default time of one second", {.to = {.x = 3.0f}}, 60},
        {"given time", {.to = {.x = 3.0f}, .time = 0.5f}, 30},
        {"speed: distance / speed", {.to = {.x = 10.0f}, .speed = 5.0f}, 120},
        {"speed over the axes given only", {.to = {.x = 3.0f, .z = 6.0f}, .speed = 2.5f}, 120}, // 5 units
        {"spring ease keeps the leg's length",
         {.to = {.x = 3.0f}, .speed = 1.0f, .ease = engine::Ease::Spring},
         180},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        f.tweens().moveLocal(*f.box, row.tween);
        // Stopping one frame short and then running one more pins the length to the exact frame: a
        // leg that is a frame too short or too long fails.
        f.frames(row.frames - 1);
        EXPECT_TRUE(f.tweens().running(*f.box, engine::TweenProperty::LocalPosition));
        EXPECT_NE(f.box->localPosition().x, *row.tween.to.x);
        f.frames(1);
        EXPECT_FALSE(f.tweens().running(*f.box, engine::TweenProperty::LocalPosition));
        // Compared without tolerance: the last frame must set the target itself, not a sum of
        // steps close to it.
        EXPECT_EQ(f.box->localPosition(), Vec3(*row.tween.to.x, 1.0f, row.tween.to.z.value_or(2.0f)));
    }
}

TEST(TweenMotion, LinearIsEvenAndSpringOvershootsThenSettles) {
    Fixture f;
    f.tweens().moveLocal(*f.box, {.to = {.x = 10.0f}, .time = 1.0f});
    f.frames(30);
    EXPECT_NEAR(f.x(), 5.0f, 1e-4f);

    Fixture s;
    s.tweens().moveLocal(*s.box, {.to = {.x = 10.0f}, .time = 1.0f, .ease = engine::Ease::Spring});
    // The peak is tracked on every frame because the overshoot lies inside the leg and is gone by
    // its end. Above 11 means more than a tenth of the 10-unit leg.
    float highest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        s.frames(1);
        highest = std::max(highest, s.x());
    }
    EXPECT_GT(highest, 11.0f);
    EXPECT_EQ(s.x(), 10.0f);
}

TEST(TweenMotion, PingPongRunsLegsBackAndForthWithoutEnd) {
    Fixture f;
    f.tweens().moveLocal(*f.box,
                         {.to = {.x = 2.0f}, .speed = 4.0f, .loop = engine::Loop::PingPong}); // 30-frame legs
    // One leg is 2 / 4 = 0.5 s, so samples 15 frames apart fall on the middle and the end of three
    // legs: out, back, out.
    const float expected[] = {1.0f, 2.0f, 1.0f, 0.0f, 1.0f, 2.0f};
    for (float x : expected) {
        f.frames(15);
        EXPECT_NEAR(f.x(), x, 1e-4f);
    }
    f.frames(600);
    EXPECT_TRUE(f.tweens().running(*f.box, engine::TweenProperty::LocalPosition));
}

TEST(TweenMotion, NewerTweenOfTheSamePropertyReplacesTheOlder) {
    Fixture f;
    f.tweens().moveLocal(*f.box, {.to = {.x = 10.0f}});
    f.tweens().rotateLocal(*f.box, {.to = {.y = 90.0f}});
    f.frames(30);
    // Only y is given, so x must stay at the 5 it reached after 30 of 60 frames instead of going
    // on to 10.
    f.tweens().moveLocal(*f.box, {.to = {.y = -1.0f}, .time = 0.5f}); // from where it stands
    // One position tween and one rotation tween; 3 would mean the older move was still alive.
    EXPECT_EQ(f.tweens().count(), 2u);
    f.frames(30);
    EXPECT_EQ(f.box->localPosition(), Vec3(f.x(), -1.0f, 2.0f));
    EXPECT_NEAR(f.x(), 5.0f, 1e-4f); // the older tween's x stopped halfway
    EXPECT_NEAR(f.box->localEulerAngles().y, 90.0f, 1e-3f);
}

TEST(TweenMotion, PausedWhileTheObjectIsInactiveAndDroppedWhenDestroyed) {
    Fixture f;
    f.tweens().moveLocal(*f.box, {.to = {.x = 6.0f}});
    f.frames(30);
    f.box->setActive(false);
    f.frames(60);
    EXPECT_NEAR(f.x(), 3.0f, 1e-4f);
    f.box->setActive(true);
    // 30 frames ran before the pause, so 30 remain: still running after 29 of them and done on the
    // next. Had the 60 inactive frames counted, the tween would have ended already.
    f.frames(29);
    EXPECT_TRUE(f.tweens().running(*f.box, engine::TweenProperty::LocalPosition));
    f.frames(1);
    EXPECT_EQ(f.x(), 6.0f);

    f.tweens().moveLocal(*f.box, {.to = {.x = 0.0f}});
    f.world.destroy(*f.box);
    f.frames(1);
    EXPECT_EQ(f.tweens().count(), 0u);
}

TEST(TweenMotion, RotationTakesTheShortWayPerAxis) {
    // A door swung to -90 and back never turns more than 90 degrees from shut, and ends exactly shut.
    Fixture f;
    SceneObject& door = *f.box;
    const TweenSpec open{.to = {.y = -90.0f}, .speed = 100.0f, .ease = engine::Ease::Spring};
    const TweenSpec shut{.to = {.y = 0.0f}, .speed = 100.0f, .ease = engine::Ease::Spring};
    float widest = 0.0f;
    auto watch = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            f.frames(1);
            // A quaternion's turn is 2·acos(|w|). The abs is needed because q and -q are the same
            // rotation, and the min because rounding can lift |w| just over 1, where acos gives
            // NaN.
            widest = std::max(
                widest, glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(door.localRotation().w)))));
        }
    };
    f.tweens().rotateLocal(door, open);
    watch(54); // 0.9 s leg
    EXPECT_NEAR(door.localEulerAngles().y, 270.0f, 1e-3f);
    // The door now reads 270, so a plain difference to 0 would be 270 degrees, 2.7 s at this
    // speed. The short way is 90 degrees, which is why the same 54 frames are enough.
    f.tweens().rotateLocal(door, shut);
    watch(54);
    EXPECT_LT(widest, 90.0f * 1.25f); // the spring's overshoot, never the long way
    EXPECT_EQ(door.localRotation(), engine::fromEulerDegrees({0, 0, 0}));
    EXPECT_EQ(f.box->localPosition(), Vec3(0, 1, 2));
}

} // namespace
