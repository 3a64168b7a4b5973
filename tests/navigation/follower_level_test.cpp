// The crush who follows the player: over a whole autoplay run (she joins on level 5 and walks after
// the player from then on), every frame she is shown she stands on the navigation mesh at the
// ground's height, her own steps never take her into the player's body, and she keeps up: walking,
// she stays within a few steps of the player.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "app/game.h"
#include "app/runner/runner.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/navigation.h"
#include "state/reset_run.h"

namespace {

TEST(Follower, WalksOnTheGroundAfterThePlayerForTheRestOfTheGame) {
    const auto data =
        std::filesystem::temp_directory_path() / ("studentday-follower-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    game::resetRun();
    game::GameSetup setup;
    setup.dataDir = data;
    auto created = game::Game::create(setup);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<game::Game>>(created))
        << std::get<std::string>(created);
    auto& game = *std::get<std::unique_ptr<game::Game>>(created);
    engine::World& world = game.world();
    std::ostringstream log;
    int shownFrames = 0;
    float walked = 0.0f, highest = -1e9f, lowest = 1e9f;
    int pushes = 0, near = 0, withPlayer = 0;
    {
        game::runner::Runner runner(world, game.registry(), log, log);
        runner.autoplay(0);
        ASSERT_TRUE(game.launch());
        engine::Vec3 last{0.0f};
        bool wasShown = false;
        while (runner.betweenFrames()) {
            world.runFrame();
            engine::Scene* scene = world.currentScene();
            engine::SceneObject* follower = scene ? scene->findPath("Follower") : nullptr;
            if (!follower || !follower->activeInHierarchy()) {
                wasShown = false;
                continue;
            }
            const engine::Vec3 p = follower->position();
            SCOPED_TRACE(testing::Message()
                         << "frame " << world.frame() << " at " << p.x << ", " << p.y << ", " << p.z);
            ++shownFrames;
            highest = std::max(highest, p.y);
            lowest = std::min(lowest, p.y);
            ASSERT_TRUE(world.navigation().nearestPoint(p, 0.05f).has_value()) << "off the mesh";
            const bool moved = wasShown && glm::distance(p, last) > 1e-4f;
            if (wasShown) walked += glm::distance(p, last);
            const engine::SceneObject* camera = scene->findPath("Cameras/ThirdPersonCamera");
            const auto* follow = camera ? camera->get<engine::FollowCamera>() : nullptr;
            if (follow && follow->followed() && follow->followed()->activeInHierarchy()) {
                const engine::Vec3 body = follow->followed()->position();
                const float now = std::hypot(p.x - body.x, p.z - body.z);
                const float before = std::hypot(last.x - body.x, last.z - body.z);
                // A step of hers that ends inside the body, coming closer: a push.
                pushes += now < 0.55f && now < before - 1e-3f && moved;
                ++withPlayer;
                near += now < 4.0f;
            }
            last = p;
            wasShown = true;
        }
        EXPECT_EQ(runner.exitCode(), 0) << log.str();
    }
    std::filesystem::remove_all(data);
    std::printf("follower: %d frames shown, walked %.1f m, height %.3f..%.3f, within 4 m of the player %d of "
                "%d frames\n",
                shownFrames, walked, lowest, highest, near, withPlayer);
    EXPECT_GT(shownFrames, 60 * 10); // she is with the player for a good while
    EXPECT_GT(walked, 20.0f);        // and walks after them
    EXPECT_LT(highest, 0.55f);       // the town's ground and low tops, never the air
    EXPECT_GT(lowest, -0.05f);
    EXPECT_EQ(pushes, 0) << "steps of hers into the player's body";
    // Most of the time within a few steps; the rest is catching up after a level start or a ride.
    EXPECT_GT(near, withPlayer / 2);
}

} // namespace
