// The follow camera on the real scenes: while the player steers, it never stands in a solid nor nearer
// the head than `nearest`, and the body never fills the view. From each
// level's start the body
// walks into the nearest wall, the view is turned to look out from that wall (the camera pressed
// between the two), the body walks along the wall both ways and then on to the level's first task;
// on a landscape and an upright phone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/motion/character_controller.h"
#include "engine/motion/shown_camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "level/task_trigger.h"
#include "play_fixture.h"

namespace {

using e2e::Play;
using engine::SceneObject;
using engine::Vec3;

// The nearest solid around the body at chest height, by casts in 32 directions.
Vec3 nearestWall(Play& play) {
    SceneObject& body = play.body();
    const Vec3 chest = body.position() + Vec3(0.0f, 1.2f, 0.0f);
    Vec3 nearest = chest + Vec3(0.0f, 0.0f, 30.0f);
    for (int i = 0; i < 32; ++i) {
        const float a = glm::radians(360.0f * static_cast<float>(i) / 32.0f);
        const Vec3 to = chest + Vec3(std::sin(a), 0.0f, std::cos(a)) * 30.0f;
        const auto hit = play.world().physics().cast(chest, to, 0.0f, &body);
        const Vec3 at = glm::mix(chest, to, hit.fraction);
        if (hit.collider && glm::distance(at, chest) < glm::distance(nearest, chest)) nearest = at;
    }
    return nearest;
}

TEST(FollowCameraRule, WalkingAgainstTheNearestWallTheCameraNeverStandsInItNorInTheHead) {
    for (const glm::vec2 view : {glm::vec2{1280, 720}, glm::vec2{390, 844}}) {
        Play play;
        play.view = view;
        play.toLevelSelection();
        for (int level = 1; level <= 10; ++level) {
            SCOPED_TRACE(std::to_string(static_cast<int>(view.x)) + "x" +
                         std::to_string(static_cast<int>(view.y)) + ", level " + std::to_string(level));
            play.startLevel(level);
            const int task = game::TaskTrigger::counterOftask;
            float nearestSeen = 1e9f, mostCover = 0.0f;
            int seen = 0, inWall = 0;
            std::vector<engine::Collider*> touching;
            const auto check = [&] {
                engine::FollowCamera& camera = play.camera();
                if (game::TaskTrigger::counterOftask != task ||
                    engine::shownCamera(play.world()) != &camera.object())
                    return; // a cut scene has the view
                const SceneObject& body = play.body();
                ++seen;
                const Vec3 head = body.position() + Vec3(0.0f, camera.lookHeight, 0.0f);
                nearestSeen = std::min(nearestSeen, glm::distance(camera.object().position(), head));
                touching.clear();
                play.world().physics().solidsNear(camera.object().position(), 0.1f, &body, touching);
                inWall += !touching.empty();
                mostCover = std::max(mostCover, engine::viewCover(camera.object(), body, view.x / view.y));
            };
            const auto walkToward = [&](const Vec3& goal, int frames) {
                for (int i = 0; i < frames; i += 15) {
                    if (game::TaskTrigger::counterOftask != task) return;
                    const auto* walker = play.body().get<engine::ThirdPersonController>();
                    if (!walker) return;
                    const glm::vec2 stick = walker->stickToward(goal);
                    play.hold(glm::length(stick) > 0.0f ? glm::normalize(stick) : stick, 15, check);
                }
            };
            const Vec3 wall = nearestWall(play);
            walkToward(wall, 150);
            if (game::TaskTrigger::counterOftask == task) {
                // Look out from the wall: the camera's place is between the body and the wall.
                Vec3 out = play.body().position() - wall;
                const float heading = glm::degrees(std::atan2(out.x, out.z));
                play.camera().turn(std::remainder(heading - play.camera().heading(), 360.0f), 0.0f);
                play.hold({0.0f, 0.0f}, 60, check);
                play.hold({1.0f, 0.0f}, 90, check);
                play.hold({-1.0f, 0.0f}, 90, check);
                play.hold({0.0f, -1.0f}, 60, check);
            }
            walkToward(play.at("Tasks/TaskTrigger").position(), 900);
            EXPECT_GT(seen, 0) << "frames steered under the follow camera";
            EXPECT_GE(nearestSeen, play.camera().nearest - 1e-3f) << "the camera came this near the head";
            EXPECT_EQ(inWall, 0) << "frames with the camera in a solid";
            // Turned to look out from the wall the body stands against, the camera may come close to
            // the head until it rises or swings clear: the body, faded a little, then covers up to
            // about 0.4 of the view.
            EXPECT_LE(mostCover, 0.5f) << "of the view covered by the body";
        }
    }
}

} // namespace
