// The followers and the arrow: the companion's destination is the player's place every frame, its
// `start` is an ordinary operation, FollowToObject keeps a world-space offset and faces its target,
// and TransformArrow lays the arrow between two points at a height.
#include <cmath>

#include "engine/media/animator.h"
#include "engine/motion/nav_agent.h"
#include "front_fixture.h"
#include "level/ai_for_follow.h"
#include "level/follow_to_object.h"
#include "level/for_arrow_direction.h"

namespace game {
// Reaches the arrow operation, which nothing in the game calls.
struct ForArrowDirectionProbe {
    static void transformArrow(ForArrowDirection& d, engine::Vec3 start, engine::Vec3 end, float height) {
        d.TransformArrow(start, end, height);
    }
};
} // namespace game

namespace {

using engine::SceneObject;
using engine::Vec3;

bool near(const Vec3& a, const Vec3& b) {
    return glm::distance(a, b) < 1e-4f;
}

class Followers : public fixture::AppRun {
protected:
    void SetUp() override {
        AppRun::SetUp();
        world().addScene("GamePlay", [this](engine::Scene& scene) {
            player = &scene.createRoot("Player");
            SceneObject& companion = scene.createRoot("Companion");
            companion.setPosition(Vec3{30.0f, 0.0f, 30.0f});
            model = &companion.createChild("Model").add<engine::Animator>();
            follower = &companion.add<game::AIForFollow>();
            follower->Agnet = &companion.add<engine::NavAgent>();
            follower->player = player;
            follower->followup = &model->object();

            target = &scene.createRoot("Target");
            target->setPosition(Vec3{1.0f, 0.0f, 0.0f});
            SceneObject& tag = scene.createRoot("Tag");
            tag.setPosition(Vec3{1.0f, 2.0f, -3.0f});
            tracker = &tag.add<game::FollowToObject>();
            tracker->mTarget = target;
            tracker->offSets = Vec3{9.0f}; // overwritten before the first frame

            arrow = &scene.createRoot("Arrow");
            pointer = &scene.createRoot("Pointer").add<game::ForArrowDirection>();
            pointer->arrow = arrow;
        });
        ASSERT_TRUE(world().loadSceneNow(0));
    }

    SceneObject* player = nullptr;
    engine::Animator* model = nullptr;
    game::AIForFollow* follower = nullptr;
    SceneObject* target = nullptr;
    game::FollowToObject* tracker = nullptr;
    SceneObject* arrow = nullptr;
    game::ForArrowDirection* pointer = nullptr;
};

TEST_F(Followers, CompanionHeadsForThePlayerEveryFrame) {
    for (const Vec3 place :
         {Vec3{0.0f}, Vec3{2.0f, 0.0f, 1.0f}, Vec3{2.0f, 0.0f, 1.0f}, Vec3{-4.0f, 0.0f, 5.0f}}) {
        player->setPosition(place);
        frames(1);
        EXPECT_TRUE(near(follower->Agnet->destination(), place));
    }
    EXPECT_FALSE(model->hasParameter("MoveSet_ID")); // the engine never runs `start`
    EXPECT_EQ(follower->animator.get(), nullptr);
    follower->start();
    EXPECT_EQ(follower->animator.get(), model);
    EXPECT_EQ(model->getFloat("MoveSet_ID"), 1.0f);
}

TEST_F(Followers, FollowerKeepsItsWorldOffsetAndFacesTheTarget) {
    frames(1);
    EXPECT_TRUE(near(tracker->offSets, Vec3{0.0f, 2.0f, -3.0f}));
    target->setPosition(Vec3{2.0f, 0.0f, 0.0f});
    target->setLocalEulerAngles(Vec3{0.0f, 90.0f, 0.0f}); // the offset does not turn with the target
    frames(1);
    SceneObject& tag = tracker->object();
    EXPECT_TRUE(near(tag.position(), Vec3{2.0f, 2.0f, -3.0f}));
    EXPECT_TRUE(near(tag.forward(), glm::normalize(Vec3{0.0f, -2.0f, 3.0f})));
    EXPECT_GT(tag.up().y, 0.0f);
    EXPECT_NEAR(tag.right().y, 0.0f, 1e-5f);
}

TEST_F(Followers, ArrowLiesBetweenTheTwoPointsAtTheHeight) {
    game::ForArrowDirectionProbe::transformArrow(*pointer, Vec3{0.0f}, Vec3{10.0f, 5.0f, 0.0f}, 2.0f);
    EXPECT_TRUE(near(arrow->position(), Vec3{5.0f, 2.0f, 0.0f}));
    const Vec3 tip = arrow->rotation() * Vec3{-1.0f, 0.0f, 0.0f};
    const Vec3 top = arrow->rotation() * Vec3{0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(near(tip, glm::normalize(Vec3{10.0f, 5.0f, 0.0f})));
    EXPECT_NEAR(glm::dot(top, tip), 0.0f, 1e-5f);
    EXPECT_GT(top.y, 0.8f);
    // The height is the given one whatever the heights of the ends.
    game::ForArrowDirectionProbe::transformArrow(*pointer, Vec3{0.0f, 7.0f, 2.0f}, Vec3{4.0f, -3.0f, 6.0f},
                                                 1.5f);
    EXPECT_TRUE(near(arrow->position(), Vec3{2.0f, 1.5f, 4.0f}));
}

} // namespace
