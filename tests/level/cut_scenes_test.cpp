// The cut-scene sequences: the state just before and just after each of their waits, at 60 fps,
// counting frames from the call of the operation that starts them.
#include <functional>
#include <string>
#include <vector>

#include "engine/motion/tween.h"
#include "frontend/selection_scene.h"
#include "tests/level/gameplay_fixture.h"

namespace leveltest {
namespace {

using game::GameControllerScript;

// One moment to look at the scene. The expectations run once that many frames have passed in
// total, so a wait that ends at frame 300 gets two of these: 299 for the state still held and 300
// for the state after it. A wait that is one frame too short or too long fails one of the pair.
struct Checkpoint {
    // Counted from the call of start, not from the previous checkpoint. At 60 fps, 300 means 5
    // seconds.
    int frame; // frames run since the start
    std::function<void(const Cast&)> expect;
};

// One sequence with its checkpoints. The points must be in ascending frame order, because play
// runs the difference between neighbours.
struct Timeline {
    const char* name;
    // The character the scene is loaded with, 0 or 1 here. It also picks the child in the
    // per-character model groups that the expectations look at.
    int character;
    // Runs after the load, so it can first put objects and static counters into the state the
    // sequence needs and then call the operation. No frame runs between this call and the count.
    std::function<void(Cast&)> start;
    std::vector<Checkpoint> points;
};

// Control is back: follow camera on, cut-scene camera off.
void handedBack(const Cast& c) {
    EXPECT_TRUE(c.thirdPersoncamera->activeSelf());
    EXPECT_FALSE(c.mainCamera->activeSelf());
}
// The opposite camera state to handedBack, plus a hidden result panel. handedBack says nothing
// about that panel, because some sequences end by opening it and others do not, so each timeline
// checks it for itself.
void inCutScene(const Cast& c) {
    EXPECT_FALSE(c.thirdPersoncamera->activeSelf());
    EXPECT_TRUE(c.mainCamera->activeSelf());
    EXPECT_FALSE(c.levelCompleted->activeSelf());
}

class CutScenes : public GameplayTest {
protected:
    // Loads the scene anew for each timeline, so objects that one sequence moved or hid do not
    // carry over into the next. The traces put the sequence name and the frame into a failure
    // message, which is needed because many timelines share the same expectation helpers.
    void play(const Timeline& t) {
        SCOPED_TRACE(t.name);
        load(t.character);
        t.start(cast);
        int done = 0;
        for (const Checkpoint& p : t.points) {
            SCOPED_TRACE("frame " + std::to_string(p.frame));
            // Runs the frames still missing up to this checkpoint. For the shower's points 29, 30,
            // 329 and 330 that gives steps of 29, 1, 299 and 1.
            frames(p.frame - done);
            done = p.frame;
            p.expect(cast);
        }
    }
};

TEST_F(CutScenes, AtHome) {
    const Timeline timelines[] = {
        {"AfterSleepFun",
         0,
         [](Cast& c) {
             // The walking body and the follow camera are switched off by hand, as the sequence is
             // to bring both back. That way the checks at frame 300 see a change made by the
             // sequence and not a state left from the load.
             c.body(0).setActive(false);
             c.thirdPersoncamera->setActive(false);
             c.director->AlarmBtnFun();
         },
         {{299,
           [](const Cast& c) {
               inCutScene(c);
               EXPECT_TRUE(c.sleepModels->child(0).activeSelf());
               // The animator flag is set by the button and has to hold through the whole wait. It
               // is cleared in the same frame that hides the sleeping model and shows the body.
               EXPECT_TRUE(c.director->animator->getBool("AfterSleep"));
               EXPECT_FALSE(c.controllerPannel->activeSelf());
           }},
          {300,
           [](const Cast& c) {
               handedBack(c);
               EXPECT_FALSE(c.director->animator->getBool("AfterSleep"));
               EXPECT_FALSE(c.sleepModels->child(0).activeSelf());
               EXPECT_TRUE(c.body(0).activeSelf());
               EXPECT_TRUE(c.controllerPannel->activeSelf());
           }}}},
        {"showerTakin",
         0,
         [](Cast& c) { c.director->ShoweCutSceneFun(); },
         {{29, [](const Cast& c) { EXPECT_FALSE(c.steamPart->isPlaying()); }},
          {30,
           [](const Cast& c) {
               // The first of two waits ends here: half a second (30 frames) before the steam and
               // the sound start, then 5 seconds (300 frames) until both stop, which puts the end
               // at 30 + 300 = 330.
               EXPECT_TRUE(c.steamPart->isPlaying());
               EXPECT_TRUE(c.showeSound->isPlaying());
           }},
          {329,
           [](const Cast& c) {
               inCutScene(c);
               EXPECT_TRUE(c.steamPart->isPlaying());
               EXPECT_FALSE(c.body(0).activeSelf());
               // The snacks stay hidden up to the last frame of the shower and appear with the
               // hand-over, so the table is a result of this sequence.
               EXPECT_FALSE(c.snacksonTable->activeSelf());
           }},
          {330,
           [](const Cast& c) {
               handedBack(c);
               EXPECT_FALSE(c.steamPart->isPlaying());
               EXPECT_FALSE(c.showeSound->isPlaying());
               EXPECT_TRUE(c.body(0).activeSelf());
               EXPECT_TRUE(c.snacksonTable->activeSelf());
           }}}},
        {"PickUpIenu",
         0,
         [](Cast& c) {
             // Shown by hand so that the change at frame 72 can be seen: the table disappears in
             // the same frame in which the snacks in the hands appear.
             c.snacksonTable->setActive(true);
             c.director->PickUpFoodFun();
         },
         {{71,
           [](const Cast& c) {
               EXPECT_TRUE(c.snacksonTable->activeSelf());
               EXPECT_FALSE(c.snackonHandboy->activeSelf());
               // The pick-up button wrote 0.5, and the value has to survive the whole wait of 1.2
               // seconds (72 frames) before the sequence sets it to 0.
               EXPECT_EQ(GameControllerScript::moveID, 0.5f);
           }},
          {72,
           [](const Cast& c) {
               EXPECT_FALSE(c.snacksonTable->activeSelf());
               EXPECT_EQ(GameControllerScript::moveID, 0.0f);
               EXPECT_TRUE(GameControllerScript::ischeckANimation);
               // Both hand snacks are switched on whichever character is loaded; here it is
               // character 0.
               EXPECT_TRUE(c.snackonHandboy->activeSelf());
               EXPECT_TRUE(c.snackonHandgirl->activeSelf());
               EXPECT_TRUE(c.controllerPannel->activeSelf());
               EXPECT_TRUE(c.thirdPersoncamera->activeSelf()) << "the cameras are not touched";
               EXPECT_TRUE(c.body(0).activeSelf());
           }}}},
        {"EatingIenu",
         1,
         [](Cast& c) { c.director->EatingFun(); },
         {{299,
           [](const Cast& c) {
               inCutScene(c);
               // Character 1 is loaded for this sequence, so body and eating model are both looked
               // up as child 1. The other timelines of this test use child 0.
               EXPECT_FALSE(c.body(1).activeSelf());
               EXPECT_TRUE(c.eatingModels->child(1).activeSelf());
           }},
          {300,
           [](const Cast& c) {
               handedBack(c);
               EXPECT_TRUE(c.body(1).activeSelf());
               EXPECT_FALSE(c.eatingModels->child(1).activeSelf());
               // The snack on the dining table stays visible after the meal; the hand-over hides
               // the eating model but not this.
               EXPECT_TRUE(c.snackonDining->activeSelf());
               EXPECT_TRUE(c.levelCompleted->activeSelf());
           }}}},
        {"KitchensceneIenu at counter 23",
         0,
         [](Cast& c) {
             // The counter decides how the kitchen scene ends: with 23 the result panel opens,
             // with 11 it stays closed. It is static, so it is set explicitly before the call and
             // does not depend on what an earlier timeline left there.
             game::TaskTrigger::counterOftask = 23;
             c.director->KitchenSceneFun();
         },
         {{299,
           [](const Cast& c) {
               inCutScene(c);
               EXPECT_TRUE(c.kitcehnInterior->activeSelf());
           }},
          {300,
           [](const Cast& c) {
               handedBack(c);
               EXPECT_TRUE(c.body(0).activeSelf());
               EXPECT_FALSE(c.kitcehnInterior->activeSelf());
               EXPECT_TRUE(c.levelCompleted->activeSelf());
           }}}},
        {"KitchensceneIenu at counter 11",
         0,
         [](Cast& c) {
             // The other ending of the same sequence. The state during the wait is covered by the
             // timeline above, so all 300 frames run in one step and just the end is checked.
             game::TaskTrigger::counterOftask = 11;
             c.director->KitchenSceneFun();
         },
         {{300,
           [](const Cast& c) {
               handedBack(c);
               EXPECT_FALSE(c.kitcehnInterior->activeSelf());
               EXPECT_FALSE(c.levelCompleted->activeSelf());
           }}}},
    };
    for (const Timeline& t : timelines) play(t);
}

// The new outfit comes one frame after the call: right away all four variants are off, and the
// next frame switches on the one belonging to the level, or none. Character 1 is loaded
// throughout.
TEST_F(CutScenes, TheDressChangeShowsNoOutfitForAFrameThenTheLevels) {
    struct Row {
        // The index of the outfit child expected after the frame. Since the loop below compares it
        // with 0 to 3, a value of -1 matches none of them, and all four must then be off.
        int level, variant; // -1: none shown
    };
    for (const Row row : {Row{2, 1}, Row{7, 2}, Row{8, 1}, Row{9, 3}, Row{1, -1}, Row{5, -1}, Row{10, -1}}) {
        SCOPED_TRACE("level " + std::to_string(row.level));
        load(1);
        // Set before the call, because the outfit is chosen from the level number: level 9 must
        // give variant 3, level 5 none.
        game::SelectionScene::levelNum = row.level;
        cast.director->ChangeClothFun();
        const SceneObject& body = cast.body(1);
        EXPECT_TRUE(body.activeSelf());
        // Checked before any frame has run. The body itself must stay visible meanwhile; hiding
        // the outfits is not the same as hiding the character.
        for (int v = 0; v < 4; ++v) EXPECT_FALSE(body.child(std::size_t(v)).activeSelf()) << "variant " << v;
        EXPECT_TRUE(cast.mainCamera->activeSelf());
        frames(1);
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(body.child(std::size_t(v)).activeSelf(), v == row.variant) << "variant " << v;
        EXPECT_TRUE(cast.schoolBus->activeSelf());
        handedBack(cast);
    }
}

// Opening the panel and hiding the bus both happen in frame 810, so looking at the scene between
// frames cannot tell their order. The test therefore listens to the log and reads the state of the
// bus at the very moment the panel asks for its ad.
TEST_F(CutScenes, TheBusRideAsksForTheResultPanelBeforeTheBusLeaves) {
    load(0);
    // The bus has to be visible at the start, or the check that it is still visible when the panel
    // opens could not succeed.
    cast.schoolBus->setActive(true);
    int asked = 0;
    bool busAtPanel = false;
    // The result panel's first step is the after-game-play ad (skipped here, with its warning).
    const int probe = engine::log().addSink([&](const engine::LogLine& line) {
        // Compares the whole text, so a change to the wording of the warning leaves the count at 0
        // and fails the test. The warning appears because no ad manager exists in this scene.
        if (line.text != "No ad manager: the after-game-play ad is skipped") return;
        ++asked;
        busAtPanel = cast.schoolBus->activeSelf();
    });
    cast.director->BusCutSceneFun();
    // The wait before the ride (90 frames, 1.5 seconds) plus the ride's own wait (720 frames, 12
    // seconds).
    frames(810);
    // The sink holds references to the two local variables above, so it must be gone before the
    // test returns.
    engine::log().removeSink(probe);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(busAtPanel) << "the panel comes first, then the bus is hidden";
    EXPECT_FALSE(cast.schoolBus->activeSelf());
}

TEST_F(CutScenes, OnOutings) {
    // The local position of the bus before the ride. It serves as the start value for the distance
    // check and as the place the bus must be back at when the scene is over.
    const engine::Vec3 busHome{233.4f, -26.81f, 185.2491f};
    // Written at frame 89 and read at frame 389 of the bus timeline. Being static, it can be used
    // in the checkpoint lambda that captures nothing.
    static engine::Vec3 cameraAtRideStart;
    const Timeline timelines[] = {
        {"BusSceneIenu",
         0,
         [](Cast& c) {
             c.schoolBus->setActive(true); // the dress change before it showed the bus
             c.director->BusCutSceneFun();
         },
         {{89,
           [](const Cast& c) {
               EXPECT_TRUE(c.busModels->child(0).activeSelf());
               EXPECT_FALSE(
                   c.director->world().tweens().running(*c.schoolBus, engine::TweenProperty::LocalPosition));
               // Taken one frame before the ride begins, while the bus is still at rest, so the
               // later check measures the ride alone.
               cameraAtRideStart = c.mainCamera->position();
           }},
          {90,
           [](const Cast& c) {
               EXPECT_FALSE(c.busModels->child(0).activeSelf());
               EXPECT_TRUE(
                   c.director->world().tweens().running(*c.schoolBus, engine::TweenProperty::LocalPosition));
           }},
          {389,
           [&](const Cast& c) { // 5 s into the ride (it advances from its start frame on), camera aboard
               // Frames 90 to 389 are 300 frames, or 5 seconds, and 150 units in that time make 30
               // a second. The bus should stand at z 185.2491 - 150 = 35.2491.
               EXPECT_NEAR(c.schoolBus->localPosition().z, busHome.z - 150.0f, 1e-2f);
               // The world position of the camera falls by the same 150 because the camera is a
               // child of the bus.
               EXPECT_NEAR(c.mainCamera->position().z, cameraAtRideStart.z - 150.0f, 1e-2f);
           }},
          {809,
           [](const Cast& c) {
               inCutScene(c);
               EXPECT_EQ(c.mainCamera->parent(), c.schoolBus);
               // From z 185.2491 to -120 is about 305 units, roughly 10.2 seconds at 30 a second.
               // The ride thus ends near frame 700 and the bus waits at its target until the
               // hand-over; the comparison is exact, so it must land on the target itself.
               EXPECT_EQ(c.schoolBus->localPosition(), (engine::Vec3{233.4f, -26.81f, -120.0f}));
           }},
          {810,
           [&](const Cast& c) {
               handedBack(c);
               // The camera is detached before the next scene needs it. Left attached, it would be
               // carried along when the bus is put back.
               EXPECT_EQ(c.mainCamera->parent(), nullptr);
               EXPECT_TRUE(c.body(0).activeSelf());
               EXPECT_TRUE(c.levelCompleted->activeSelf());
               EXPECT_FALSE(c.schoolBus->activeSelf());
               EXPECT_EQ(c.schoolBus->localPosition(), busHome);
           }}}},
        {"RaggigIenu",
         0,
         [](Cast& c) { c.director->RaggingCutSceneFun(); },
         {{599, [](const Cast& c) { inCutScene(c); }},
          {600,
           [](const Cast& c) {
               handedBack(c);
               EXPECT_FALSE(c.raggingModels->child(0).activeSelf());
               EXPECT_TRUE(c.body(0).activeSelf());
               // This sequence ends without the result panel, as do the talk and the classroom
               // below; the other outings open it.
               EXPECT_FALSE(c.levelCompleted->activeSelf());
           }}}},
        {"TalkingIenu",
         0,
         [](Cast& c) { c.director->TalkingWithCrush(); },
         {{299,
           [](const Cast& c) {
               inCutScene(c);
               // The follower disappears for the talk and returns with the hand-over.
               EXPECT_FALSE(c.follower->activeSelf());
           }},
          {300,
           [](const Cast& c) {
               handedBack(c);
               EXPECT_TRUE(c.body(0).activeSelf());
               EXPECT_FALSE(c.talkingModels->activeSelf());
               EXPECT_TRUE(c.follower->activeSelf());
               EXPECT_TRUE(c.snacksonTable->activeSelf());
               EXPECT_FALSE(c.levelCompleted->activeSelf());
           }}}},
        {"DanceIenu",
         0,
         [](Cast& c) { c.director->DanceBarFun(); },
         {{299,
           [](const Cast& c) {
               inCutScene(c);
               EXPECT_FALSE(c.carCamera->activeSelf());
           }},
          {300,
           [](const Cast& c) {
               handedBack(c);
               EXPECT_TRUE(c.body(0).activeSelf());
               EXPECT_FALSE(c.danceBar->activeSelf());
               EXPECT_FALSE(c.danceModels->activeSelf());
               // The car camera comes on together with the car model at the end of the dance. The
               // control sets follow that camera by a per-frame rule, which is why they are
               // checked one frame later.
               EXPECT_TRUE(c.carCamera->activeSelf());
               EXPECT_TRUE(c.carModel->activeSelf());
               EXPECT_TRUE(c.levelCompleted->activeSelf());
           }},
          {301,
           [](const Cast& c) {
               EXPECT_TRUE(c.carControll->activeSelf()) << "the driving set from the next frame";
               EXPECT_FALSE(c.charatControll->activeSelf());
           }}}},
        {"PoolDanceIneu",
         1,
         [](Cast& c) { c.director->PoolSceneFun(); },
         {{299,
           [](const Cast& c) {
               inCutScene(c);
               // Character 1 was chosen, yet the body that disappears is child 0.
               EXPECT_FALSE(c.body(0).activeSelf());
           }},
          {300,
           [](const Cast& c) {
               handedBack(c);
               EXPECT_TRUE(c.body(0).activeSelf()) << "child 0, whichever character was chosen";
               EXPECT_FALSE(c.dancePoolmodels->activeSelf());
               EXPECT_TRUE(c.levelCompleted->activeSelf());
           }}}},
        {"SeeingCrushIenu",
         0,
         [](Cast& c) { c.director->SeeingCrush(); },
         {{599,
           [](const Cast& c) {
               inCutScene(c);
               // The whole touch canvas is off for these 10 seconds, so it has to be switched on
               // again at the end or the player would have no controls.
               EXPECT_FALSE(c.touchControlsCanvas->activeSelf());
               EXPECT_TRUE(c.heartPart->isPlaying());
           }},
          {600,
           [](const Cast& c) {
               handedBack(c);
               EXPECT_TRUE(c.body(0).activeSelf());
               EXPECT_FALSE(c.crushModels->child(0).activeSelf());
               EXPECT_FALSE(c.heartPart->isPlaying());
               EXPECT_FALSE(c.heartPart2->isPlaying());
               EXPECT_TRUE(c.touchControlsCanvas->activeSelf());
               EXPECT_TRUE(c.levelCompleted->activeSelf());
           }}}},
        {"ClassInIenu",
         1,
         [](Cast& c) { c.director->ClassRoomSceneFun(); },
         {{299, [](const Cast& c) { inCutScene(c); }},
          {300,
           [](const Cast& c) {
               handedBack(c);
               EXPECT_TRUE(c.body(1).activeSelf());
               EXPECT_FALSE(c.classInmodels->child(1).activeSelf());
               EXPECT_FALSE(c.levelCompleted->activeSelf());
           }}}},
    };
    for (const Timeline& t : timelines) play(t);
}

} // namespace
} // namespace leveltest
