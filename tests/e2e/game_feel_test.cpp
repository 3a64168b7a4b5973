// How the game plays, on the real scenes: from every level start the stick walks the body the way the
// view says while the view holds still, no solid stands between the camera and the body's head, the
// car stays on the ground and inside the town, an open panel takes every stick away until it closes,
// and a level start parks the car again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/media/audio_source.h"
#include "engine/motion/vehicle.h"
#include "engine/physics/physics.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui.h"
#include "level/task_trigger.h"
#include "play_fixture.h"

namespace {

using e2e::Play;
using engine::SceneObject;
using engine::Vec3;

float headingDelta(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// A solid between the camera and the body's head, by name; empty when the view is clear.
std::string blockerOfView(Play& play) {
    SceneObject& body = play.body();
    const Vec3 head = body.position() + Vec3(0.0f, play.camera().lookHeight, 0.0f);
    const auto hit = play.world().physics().cast(head, play.camera().object().position(), 0.0f, &body);
    return hit.collider ? hit.collider->object().path() : "";
}

// The body faces the way the stick says from the view and walks there unless a wall is in the way
// (then it slides); the stick keeps the meaning it had when pushed, whatever the view turns by itself
// meanwhile (away from a wall, round to follow). A walk into the task trigger ends the measure
// there, as the cut scene takes over.
TEST(GameFeel, FromEveryLevelStartTheStickWalksTheWayTheViewSaysWhileItIsHeld) {
    Play play;
    play.toLevelSelection();
    const glm::vec2 directions[] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    for (int level = 1; level <= 10; ++level)
        for (const glm::vec2 stick : directions) {
            SCOPED_TRACE("level " + std::to_string(level) + ", stick (" + std::to_string(stick.x) + ", " +
                         std::to_string(stick.y) + ")");
            play.startLevel(level);
            ASSERT_TRUE(play.camera().object().activeInHierarchy());
            EXPECT_EQ(blockerOfView(play), "") << "at the level start";
            const float heading = play.camera().heading();
            const int task = game::TaskTrigger::counterOftask;
            const Vec3 from = play.body().position();
            Vec3 to = from;
            float facing = 0.0f, stickTurn = 0.0f;
            play.hold(stick, 60, [&] {
                if (game::TaskTrigger::counterOftask != task) return;
                to = play.body().position();
                facing = play.body().eulerAngles().y;
                stickTurn = headingDelta(heading, play.camera().steeringHeading());
            });
            const float want = heading + glm::degrees(std::atan2(stick.x, stick.y));
            EXPECT_LT(std::abs(headingDelta(want, facing)), 20.0f) << "the body's facing";
            const Vec3 moved = to - from;
            if (game::TaskTrigger::counterOftask == task && glm::length(moved) > 3.0f) {
                EXPECT_LT(std::abs(headingDelta(want, glm::degrees(std::atan2(moved.x, moved.z)))), 20.0f);
            }
            EXPECT_GT(glm::length(moved), 0.3f);
            EXPECT_LT(std::abs(stickTurn), 1.0f) << "what the stick means";
        }
}

// A thumb that looks where to push only every half second, as a test in a browser on a busy machine
// does, still walks to the first task of a level when it pushes the way `.stickToward` says: the
// way along the walkable path, whatever corner it has overshot meanwhile. There the task takes the
// stick away (its cut scene, or a panel, comes up).
TEST(GameFeel, AThumbThatLooksTheWayOnlyNowAndThenReachesTheFirstTask) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Play play;
        play.toLevelSelection();
        play.startLevel(level);
        auto walking = [&] { return !engine::liveJoysticks(play.world()).empty(); };
        ASSERT_TRUE(walking());
        for (int look = 0; look < 120 && walking(); ++look) {
            const engine::Value stick = play.value("find(ThirdPersonCamera).stickToward(TaskTrigger)");
            // None as the cut scene takes the camera over.
            play.hold(stick.is<glm::vec2>() ? stick.as<glm::vec2>() : glm::vec2{0.0f}, 30);
        }
        EXPECT_FALSE(walking()) << "the body stopped at " << play.body().position().x << ", "
                                << play.body().position().z;
    }
}

TEST(GameFeel, WalkingTheTaskChainNoSolidHidesTheHeadFromTheCamera) {
    Play play;
    play.toLevelSelection();
    for (const int level : {2, 5, 10}) {
        SCOPED_TRACE("level " + std::to_string(level));
        play.startLevel(level);
        // Towards the task and round about, checking every frame.
        for (const glm::vec2 stick :
             {glm::vec2{0, 1}, glm::vec2{1, 0.3f}, glm::vec2{-0.5f, -1}, glm::vec2{-1, 0.5f}})
            play.hold(stick, 90, [&] {
                const std::string blocker = blockerOfView(play);
                ASSERT_EQ(blocker, "")
                    << "body at " << play.body().position().x << ", " << play.body().position().z;
            });
    }
}

TEST(GameFeel, TheCarDrivenStraightStaysOnTheGroundInsideTheTown) {
    Play play;
    play.toLevelSelection();
    for (const float heading : {0.0f, 90.0f, 180.0f, 270.0f}) {
        SCOPED_TRACE("heading " + std::to_string(heading));
        // A drive that reached the club ended the level: its result goes first, as a player's Next does.
        if (play.at("Canvas/LevelComplete").activeInHierarchy()) play.run("press Dialogues.NextBTnFUn");
        play.startLevel(6);
        play.at("Car").setRotation(engine::fromEulerDegrees({0.0f, heading, 0.0f}));
        play.run("teleport Car\nframes 3\npress VehicleController.getIn\nframes 2");
        ASSERT_TRUE(play.car().driving());
        play.hold({0, 1}, 30 * 60, [&] {
            const Vec3 p = play.at("Car").position();
            ASSERT_EQ(p.y, 0.0f);
            ASSERT_TRUE(p.x > -30.0f && p.x < 42.0f && p.z > -75.0f && p.z < 50.0f) << p.x << ", " << p.z;
            ASSERT_NEAR(play.at("Car").up().y, 1.0f, 1e-4f);
        });
    }
}

TEST(GameFeel, TheEnginesNoteRisesWithTheCarsSpeedAndFallsAsItCoasts) {
    Play play;
    play.toLevelSelection();
    play.startLevel(6);
    play.run("teleport Car\nframes 3\npress VehicleController.getIn\nframes 2");
    const auto& engine = *play.at("CarCamera").get<engine::AudioSource>();
    ASSERT_TRUE(engine.isPlaying());
    const float idlePitch = engine.pitch, idleVolume = engine.volume;
    struct Heard {
        float speed, pitch, volume;
    };
    std::vector<Heard> heard;
    auto listen = [&] { heard.push_back({std::abs(play.car().speed()), engine.pitch, engine.volume}); };
    play.hold({0, 1}, 4 * 60, listen);
    play.hold({0, 0}, 2 * 60, listen);
    std::sort(heard.begin(), heard.end(), [](const Heard& a, const Heard& b) { return a.speed < b.speed; });
    for (std::size_t i = 1; i < heard.size(); ++i)
        if (heard[i].speed > heard[i - 1].speed + 0.05f) {
            ASSERT_GT(heard[i].pitch, heard[i - 1].pitch) << "at " << heard[i].speed << " units a second";
            ASSERT_GT(heard[i].volume, heard[i - 1].volume) << "at " << heard[i].speed << " units a second";
        }
    EXPECT_GT(heard.back().pitch, idlePitch * 1.6f) << "near top speed, well above idle";
    EXPECT_LT(heard.back().volume, idleVolume * 2.0f) << "a little louder, not much";
}

// The panels that a player can have open over the play screen, opened as the game opens them.
TEST(GameFeel, UnderEveryOpenPanelNoStickMovesTheBodyOrTheCarAndAfterResumeTheyDo) {
    struct Row {
        const char* name;
        const char* open; // scenario lines; none: the last level's end shows its panel
    };
    const Row rows[] = {
        {"pause", "press Dialogues.PauseBTnFun\nad-close"},
        {"level complete", "call Dialogues.complefuun\nad-close"},
        {"what a day", nullptr},
    };
    Play play;
    play.toLevelSelection();
    for (const bool driving : {false, true})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (driving ? ", driving" : ", on foot"));
            play.startLevel(6);
            if (driving) {
                play.run("teleport Car\nframes 3\npress VehicleController.getIn\nframes 2");
                play.hold({0, 1}, 60); // under way
            }
            if (row.open)
                play.run(row.open);
            else
                play.at("Canvas/GameComplete").setActive(true);
            SceneObject& moving = driving ? play.at("Car") : play.body();
            play.hold({0, 1}, 150); // the car brakes to a stop meanwhile
            const Vec3 stopped = moving.position();
            play.hold({1, 1}, 60);
            EXPECT_EQ(moving.position(), stopped);
            if (std::string(row.name) == "pause") {
                play.run("press Dialogues.ResumeBtnFUn\nframes 1");
                play.hold({0, 1}, 60);
                EXPECT_GT(glm::length(moving.position() - stopped), 1.0f) << "after Resume";
            }
            play.at("Canvas/GameComplete").setActive(false);
            play.at("Canvas/LevelComplete").setActive(false);
            play.at("Canvas/PausePanel").setActive(false);
        }
}

TEST(GameFeel, ALevelStartAfterADriveFindsTheCarParkedAndTheBodyOnFoot) {
    Play play;
    play.toLevelSelection();
    play.startLevel(6);
    const Vec3 parked = play.at("Car").position();
    play.run("teleport Car\nframes 3\npress VehicleController.getIn\nframes 2");
    play.hold({0.3f, 1}, 180);
    ASSERT_GT(glm::length(play.at("Car").position() - parked), 5.0f);
    play.run("call Dialogues.complefuun\nad-close\npress Dialogues.ReplayBtnFUn\nframes 41");
    EXPECT_EQ(play.at("Car").position(), parked);
    EXPECT_FALSE(play.car().driving());
    EXPECT_FALSE(play.at("CarCamera").activeInHierarchy());
    EXPECT_TRUE(play.body().activeInHierarchy());
    EXPECT_TRUE(play.camera().object().activeInHierarchy());
}

// The pressable buttons on the screen that get into the car.
int getInButtons(Play& play) {
    int n = 0;
    for (const engine::UiItem& item : engine::layoutScreen(play.world(), {}).items)
        if (item.button)
            for (const auto& b : item.button->onClick) n += b.method == "getIn" ? 1 : 0;
    return n;
}

TEST(GameFeel, OneGetInButtonOnlyNearTheCarAndNoneWhileDriving) {
    Play play;
    play.toLevelSelection();
    play.startLevel(6);
    play.run("teleport Car\nframes 3");
    EXPECT_EQ(getInButtons(play), 1) << "beside the car";
    play.run("teleport Tasks/Marker14\nframes 10");
    EXPECT_EQ(getInButtons(play), 0) << "away from it";
    play.run("teleport Car\nframes 3\npress VehicleController.getIn\nframes 10");
    EXPECT_EQ(getInButtons(play), 0) << "driving";
    play.run("press VehicleController.getOut\nframes 3");
    EXPECT_EQ(getInButtons(play), 1) << "out again, beside it";
}

// A drag turns the view: the follow camera's orbit on foot, the car camera's look about while
// driving (which swings back behind the car a moment later) and its pitch.
TEST(GameFeel, ADragTurnsTheCameraOnShowOnFootAndInTheCar) {
    Play play;
    play.toLevelSelection();
    play.startLevel(6);
    const float heading = play.camera().heading();
    play.run("drag 0.25 0");
    EXPECT_NEAR(headingDelta(heading, play.camera().heading()), 0.25f * play.camera().dragDegrees, 1e-3f);
    play.run("teleport Car\nframes 3\npress VehicleController.getIn\nframes 30");
    auto carView = [&] {
        const Vec3 f = play.at("CarCamera").forward();
        return glm::degrees(std::atan2(f.x, f.z));
    };
    const float behind = carView();
    play.run("drag 0.25 0\nframes 20");
    EXPECT_GT(std::abs(headingDelta(behind, carView())), 30.0f);
    play.run("wait 4");
    EXPECT_LT(std::abs(headingDelta(behind, carView())), 3.0f);
    // Down the view it looks down more, and stays so; it never turns past its limits.
    auto carPitch = [&] { return glm::degrees(std::asin(-play.at("CarCamera").forward().y)); };
    const float level = carPitch();
    play.run("drag 0 0.2\nframes 3");
    EXPECT_NEAR(carPitch() - level, 20.0f, 1.0f);
    play.run("wait 4");
    EXPECT_NEAR(carPitch() - level, 20.0f, 1.0f);
    play.run("drag 0 5\nframes 3");
    EXPECT_LE(carPitch(), 55.0f + 1e-3f);
    play.run("drag 0 -10\nframes 3");
    EXPECT_GE(carPitch(), 3.0f - 1e-3f);
}

} // namespace
