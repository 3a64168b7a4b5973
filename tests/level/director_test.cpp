// The gameplay director: creation, the opening shake of the alarm button, the entry points' common
// pattern (one row each), the two buttons, the control-set rule and the snack-walk feed.
#include <functional>
#include <string>
#include <vector>

#include "ads/ads_sdk.h"
#include "engine/ads/networks.h"
#include "engine/motion/tween.h"
#include "tests/level/gameplay_fixture.h"

namespace leveltest {
namespace {

using game::GameControllerScript;

// Adds one shared check: the cut-scene camera is on and stands at a given spot, in position and in
// rotation.
class Director : public GameplayTest {
protected:
    // Shown where the spot's local placement puts a root object (the bus scene then carries it along
    // on the bus, keeping that world placement).
    void expectCameraAtSpot(int spot) {
        EXPECT_TRUE(cast.mainCamera->activeSelf());
        EXPECT_LT(glm::length(cast.mainCamera->position() - cast.spots[std::size_t(spot)]->localPosition()),
                  1e-4f);
        EXPECT_TRUE(
            sameRotation(cast.mainCamera->rotation(), cast.spots[std::size_t(spot)]->localRotation()));
    }
};

TEST_F(Director, CreationShowsTheSleepingBodyAndPlacesTheCameraAtTheLastSpot) {
    // The fixture's first load: spot 0, character 0, no ad manager.
    EXPECT_TRUE(cast.sleepModels->child(0).activeSelf());
    // One sleeping model is visible at a time, and the director's animator must be the one on that
    // model. Otherwise the alarm would set its flag on a hidden figure.
    EXPECT_FALSE(cast.sleepModels->child(1).activeSelf());
    EXPECT_EQ(cast.director->animator.get(), cast.sleepModels->child(0).get<engine::Animator>());
    EXPECT_EQ(GameControllerScript::handFood.get(), cast.snacksonTable);
    expectCameraAtSpot(0);

    // The spot index is static, so the reload does not reset it. The new director has to place its
    // camera by the old index, 7, while the sleeping model follows the newly chosen character.
    cast.director->ClassRoomSceneFun(); // spot 7, kept across the reload
    log.clear();
    load(1);
    EXPECT_TRUE(cast.sleepModels->child(1).activeSelf());
    EXPECT_FALSE(cast.sleepModels->child(0).activeSelf());
    EXPECT_EQ(cast.director->animator.get(), cast.sleepModels->child(1).get<engine::Animator>());
    // handFood is static as well and has to point to the table of the new scene, not to the one
    // from before the load.
    EXPECT_EQ(GameControllerScript::handFood.get(), cast.snacksonTable);
    expectCameraAtSpot(7);
    EXPECT_TRUE(log.contains("Banner Adds"));
    EXPECT_TRUE(
        log.contains("No ad manager: the banner is not hidden and the before-game-play ad is skipped"));
}

// The order matters here, so the test reads the ad journal: the banner is disposed of first and
// the interstitial is shown second.
TEST_F(Director, CreationHidesTheBannerBeforeTheBeforeGamePlayAd) {
    world.createObject("AdsManager").add<game::AdsSDK>();
    frames(60); // the networks fill their first loads; the banner is up
    ASSERT_TRUE(world.adNetworks().bannerOnScreen());
    // Remembers the length of the journal, so that the entries examined below begin with those
    // made by the load.
    const std::size_t from = world.adNetworks().journalTexts().size();
    load(1);
    EXPECT_FALSE(world.adNetworks().bannerOnScreen());
    const auto texts = world.adNetworks().journalTexts();
    const std::vector<std::string> since(texts.begin() + std::ptrdiff_t(from), texts.end());
    // Guards the two index accesses that follow.
    ASSERT_GE(since.size(), 2u) << ::testing::PrintToString(since);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the rest of the entry may vary.
    EXPECT_EQ(since[0].rfind("dispose audience banner", 0), 0u) << ::testing::PrintToString(since);
    EXPECT_EQ(since[1].rfind("show audience interstitial", 0), 0u) << ::testing::PrintToString(since);
}

// Half a second is 30 frames: no tween after 29, both tweens after 30. The position and the
// rotation run side by side with different durations, which is why the loop below treats them
// separately.
TEST_F(Director, TheAlarmButtonStartsShakingHalfASecondAfterTheFirstFrame) {
    const auto position = engine::TweenProperty::LocalPosition,
               rotation = engine::TweenProperty::LocalRotation;
    frames(29);
    EXPECT_FALSE(world.tweens().running(*cast.alarmBtn, position));
    frames(1);
    EXPECT_TRUE(world.tweens().running(*cast.alarmBtn, position));
    EXPECT_TRUE(world.tweens().running(*cast.alarmBtn, rotation));
    // Its first legs, out to x 350 at 120 a second (175 frames) and to z 10 degrees at 120 degrees a
    // second (5 frames), each with the spring's overshoot before it settles on its target (shown, as
    // level 1's set-up shows it: a tween of a hidden object does not advance).
    cast.level1Btn->setActive(true);
    float farthest = 0.0f, steepest = 0.0f;
    // Each pass reads the values before it runs a frame, so the counter names the state just read,
    // and the check after the loop stands for frame 175, the end of the first leg: 350 / 120 × 60.
    for (int frame = 1; frame < 175; ++frame) {
        if (frame == 5) {
            EXPECT_NEAR(cast.alarmBtn->localEulerAngles().z, 10.0f, 0.1f);
        }
        farthest = std::max(farthest, cast.alarmBtn->localPosition().x);
        // The rotation leg is over after 5 frames (10 / 120 × 60), so later swings are left out of
        // the maximum.
        if (frame <= 5) steepest = std::max(steepest, cast.alarmBtn->localEulerAngles().z);
        frames(1);
    }
    EXPECT_NEAR(cast.alarmBtn->localPosition().x, 350.0f, 0.1f);
    EXPECT_GT(farthest, 360.0f) << "a spring overshoots";
    // The spring must go visibly past 350, by more than 10 units, but by less than 80.
    EXPECT_LT(farthest, 430.0f);
    EXPECT_GT(steepest, 10.5f) << "a spring overshoots";
    // Ten more seconds cover more than three legs of 175 frames. The tween has to be running
    // still, with x as the sole axis that moves.
    frames(600);
    EXPECT_TRUE(world.tweens().running(*cast.alarmBtn, position)) << "ping-pong never ends";
    EXPECT_EQ(cast.alarmBtn->localPosition().y, 0.0f);
    EXPECT_EQ(cast.alarmBtn->localPosition().z, 0.0f);
}

// Checks what each entry point does at once, before any frame runs: follow camera off, cut-scene
// camera at its spot, walking body hidden or kept, models visible. What follows after the waits is
// left to the sequence tests.
TEST_F(Director, EachEntryPointSwitchesToItsSpotAndShowsItsModels) {
    load(1); // the girl: per-character groups give child 1, the pool scene still hides child 0
    struct Row {
        const char* name;
        std::function<void(GameControllerScript&)> enter;
        // Refers to the body of character 1. The pool scene has true here because it hides child 0
        // and leaves this one alone.
        bool bodyVisible;
        // A function and not a ready list, because the scene is loaded again for each row and the
        // objects have to be taken from the cast of that load.
        std::function<std::vector<SceneObject*>(const Cast&)> shown;
        int spot;
    };
    auto girl = [](SceneObject* g) { return &g->child(1); };
    const Row rows[] = {
        {"ShoweCutSceneFun", &GameControllerScript::ShoweCutSceneFun, false,
         [](const Cast&) { return std::vector<SceneObject*>{}; }, 1},
        {"EatingFun", &GameControllerScript::EatingFun, false,
         [&](const Cast& c) {
             return std::vector{girl(c.eatingModels), c.snackonDining};
         },
         2},
        {"ChangeClothFun", &GameControllerScript::ChangeClothFun, true,
         [](const Cast& c) { return std::vector{c.schoolBus}; }, 3},
        {"BusCutSceneFun", &GameControllerScript::BusCutSceneFun, false,
         [&](const Cast& c) { return std::vector{girl(c.busModels)}; }, 4},
        {"RaggingCutSceneFun", &GameControllerScript::RaggingCutSceneFun, false,
         [&](const Cast& c) { return std::vector{girl(c.raggingModels)}; }, 5},
        {"SeeingCrush", &GameControllerScript::SeeingCrush, true,
         [&](const Cast& c) { return std::vector{girl(c.crushModels)}; }, 6},
        {"ClassRoomSceneFun", &GameControllerScript::ClassRoomSceneFun, false,
         [&](const Cast& c) { return std::vector{girl(c.classInmodels)}; }, 7},
        {"KitchenSceneFun", &GameControllerScript::KitchenSceneFun, false,
         [&](const Cast& c) {
             return std::vector{c.kitcehnInterior, girl(c.resturantModels)};
         },
         8},
        {"TalkingWithCrush", &GameControllerScript::TalkingWithCrush, false,
         [](const Cast& c) {
             return std::vector{c.talkingModels, c.snacksonTable};
         },
         9},
        {"DanceBarFun", &GameControllerScript::DanceBarFun, false,
         [](const Cast& c) {
             return std::vector{c.danceBar, c.danceModels};
         },
         10},
        {"PoolSceneFun", &GameControllerScript::PoolSceneFun, true,
         [](const Cast& c) { return std::vector{c.dancePoolmodels}; }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        load(1);
        // A value that is no spot, so that even spot 0 of the pool scene must have been written by
        // the entry point. The camera is switched off below for the same reason.
        GameControllerScript::counterOfCampos = -1;
        cast.mainCamera->setActive(false);
        row.enter(*cast.director);
        EXPECT_FALSE(cast.thirdPersoncamera->activeSelf());
        expectCameraAtSpot(row.spot);
        EXPECT_EQ(GameControllerScript::counterOfCampos, row.spot);
        EXPECT_EQ(cast.body(1).activeSelf(), row.bodyVisible);
        for (SceneObject* o : row.shown(cast)) EXPECT_TRUE(o->activeSelf()) << o->path();
    }
    // The pool scene hides child 0 of the walking group whichever character was chosen.
    EXPECT_FALSE(cast.body(0).activeSelf());
}

// Calls several entry points in a row on one scene and checks the side effects particular to each.
// Apart from the wait for the typed text no frames run in between, so these are the immediate
// effects of the calls.
TEST_F(Director, TheEntryPointsExtraSteps) {
    load(1);
    // Both flags and both hand snacks are switched on first, so that EatingFun has something to
    // clear.
    GameControllerScript::ischeckWalkdone = GameControllerScript::ischeckANimation = true;
    cast.snackonHandboy->setActive(true);
    cast.snackonHandgirl->setActive(true);
    cast.director->EatingFun();
    EXPECT_FALSE(GameControllerScript::ischeckWalkdone);
    EXPECT_FALSE(GameControllerScript::ischeckANimation);
    // The image and the button components are disabled, which makes the button invisible and
    // unusable independently of the object's own active state.
    EXPECT_FALSE(cast.pickUpBTN->get<engine::Image>()->enabled());
    EXPECT_FALSE(cast.pickUpBTN->get<engine::Button>()->enabled());
    EXPECT_FALSE(cast.snackonHandboy->activeSelf());
    EXPECT_FALSE(cast.snackonHandgirl->activeSelf());

    log.clear();
    cast.director->ChangeClothFun();
    // With character 1 chosen this refers to the girl's body, in spite of the name.
    EXPECT_EQ(GameControllerScript::boyChangemodel.get(), &cast.body(1));
    EXPECT_TRUE(log.contains("Girl"));

    cast.director->BusCutSceneFun();
    EXPECT_EQ(cast.mainCamera->parent(), cast.schoolBus);
    // The index comes from the chosen character and is applied to both groups; child 0 keeps its
    // place, as the third check shows.
    EXPECT_EQ(cast.boysModel->child(1).localPosition(), cast.modelPosition->localPosition());
    EXPECT_EQ(cast.girlsModel->child(1).localPosition(), cast.modelPosition->localPosition());
    EXPECT_NE(cast.boysModel->child(0).localPosition(), cast.modelPosition->localPosition());

    cast.director->SeeingCrush();
    EXPECT_TRUE(cast.heartPart->isPlaying());
    EXPECT_TRUE(cast.heartPart2->isPlaying());
    EXPECT_FALSE(cast.touchControlsCanvas->activeSelf());

    cast.director->RaggingCutSceneFun(); // objective text 11 is typed
    // The objective is typed out over time, and 2.5 seconds are enough for the whole text to stand
    // there.
    frames(150);
    EXPECT_EQ(cast.label->get<engine::Text>()->text, "Objective 11");

    // The car reached: only the level-complete panel, no camera change.
    load(1);
    GameControllerScript::counterOfCampos = 4;
    cast.director->CarReachedFun();
    EXPECT_TRUE(cast.levelCompleted->activeSelf());
    EXPECT_EQ(GameControllerScript::counterOfCampos, 4);
    EXPECT_TRUE(cast.thirdPersoncamera->activeSelf());
}

TEST_F(Director, TheAlarmAndPickUpButtons) {
    // A spot other than the expected one, so that the return to spot 0 is visible.
    GameControllerScript::counterOfCampos = 6;
    cast.mainCamera->setActive(false);
    cast.director->AlarmBtnFun();
    EXPECT_TRUE(cast.director->animator->getBool("AfterSleep"));
    EXPECT_FALSE(cast.alarmBtn->get<engine::Button>()->enabled());
    EXPECT_FALSE(cast.alarmBtn->get<engine::Image>()->enabled());
    EXPECT_FALSE(cast.alarmBtn->activeSelf());
    EXPECT_EQ(GameControllerScript::counterOfCampos, 0);
    expectCameraAtSpot(0);

    cast.pickUpBTN->setActive(true);
    // Remembered and compared instead of being given as a fixed value, because the point is that
    // the pick-up leaves this camera as it finds it.
    const bool followCamera = cast.thirdPersoncamera->activeSelf();
    cast.director->PickUpFoodFun();
    EXPECT_FALSE(cast.pickUpBTN->activeSelf());
    EXPECT_TRUE(GameControllerScript::ischeckWalkdone);
    // The collider goes off at once, while the table itself stays visible until the pick-up
    // sequence hides it 72 frames later.
    EXPECT_FALSE(cast.snacksonTable->child(0).get<engine::BoxCollider>()->enabled());
    EXPECT_EQ(GameControllerScript::moveID, 0.5f);
    EXPECT_EQ(cast.thirdPersoncamera->activeSelf(), followCamera) << "the pick-up keeps the cameras";
}

// The driving set is on exactly when the car camera is on, and the on-foot set is its opposite.
// The last two steps repeat the same state to show that it holds.
TEST_F(Director, TheControlSetFollowsTheCarCameraEveryFrame) {
    struct Step {
        bool carCamera;
        bool forceOnFoot; // another part shows the on-foot set during the frame before
        bool carSet, onFootSet;
    };
    const Step steps[] = {
        {false, false, false, true}, {true, false, true, false},  {true, true, true, false},
        {false, false, false, true}, {false, false, false, true},
    };
    int frame = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("frame " + std::to_string(++frame));
        cast.carCamera->setActive(s.carCamera);
        // Disturbs the state while the car camera stays unchanged. A rule that acted just on a
        // change of the camera would leave both sets visible here.
        if (s.forceOnFoot) cast.charatControll->setActive(true);
        frames(1);
        EXPECT_EQ(cast.carControll->activeSelf(), s.carSet);
        EXPECT_EQ(cast.charatControll->activeSelf(), s.onFootSet);
    }
}

// Follows two animator parameters from the pick-up, through the sequence that ends the walk, to
// the meal. The feed copies the state once a frame, so the animator can lag one frame behind it.
TEST_F(Director, TheSnackWalkFeedFromPickUpThroughEating) {
    engine::Animator& animator = *cast.playerBody().get<engine::Animator>();
    frames(5);
    // The parameter reads as empty until something has written it, so this tells "not written"
    // apart from "written as 0 or false".
    EXPECT_FALSE(animator.floatParameter("MoveSet_ID")) << "nothing is written before the pick-up";
    EXPECT_FALSE(animator.boolParameter("Istrigger"));

    cast.director->PickUpFoodFun();
    frames(1);
    EXPECT_EQ(animator.floatParameter("MoveSet_ID"), 0.5f);
    EXPECT_EQ(animator.boolParameter("Istrigger"), false);
    // Together with the frame before, this is frame 72, where the sequence sets moveID to 0. The
    // feed has already run in that frame, so the animator still holds 0.5 and gets the 0 in frame
    // 73.
    frames(71); // the pick-up sequence sets moveID to 0 after the feed of its frame
    EXPECT_EQ(animator.floatParameter("MoveSet_ID"), 0.5f);
    frames(1);
    EXPECT_EQ(animator.floatParameter("MoveSet_ID"), 0.0f);
    EXPECT_EQ(animator.boolParameter("Istrigger"), true);

    // EatingFun also clears ischeckANimation, yet Istrigger is still true ten frames later, which
    // shows that the feed has stopped and is not writing new values.
    cast.director->EatingFun(); // stops the feed: the parameters keep their last values
    frames(10);
    EXPECT_EQ(animator.floatParameter("MoveSet_ID"), 0.0f);
    EXPECT_EQ(animator.boolParameter("Istrigger"), true);
}

} // namespace
} // namespace leveltest
