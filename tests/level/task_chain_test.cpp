// The task chain: each contact, one frame later, logs the counter, checks the tag and carries out the
// row of the current task (trigger moved, marker switched, entry point called).
#include <algorithm>
#include <string>

#include "tests/level/gameplay_fixture.h"

namespace leveltest {
namespace {

using game::GameControllerScript;
using game::TaskTrigger;

class TaskChain : public GameplayTest {
protected:
    // Only marker c shown (with its minimap marker), the trigger at the origin, no camera spot yet.
    void prepare(int c) {
        for (int n = 0; n < 24; ++n) {
            cast.markers[std::size_t(n)]->setActive(false);
            cast.minimap(n).hide();
        }
        cast.markers[std::size_t(c)]->setActive(true);
        cast.minimap(c).show();
        cast.trigger->object().setLocalPosition(engine::Vec3{0.0f});
        cast.trigger->object().setLocalRotation(engine::kIdentityRotation);
        cast.trigger->object().setLocalScale(engine::Vec3{1.0f});
        cast.levelCompleted->setActive(false);
        cast.gameComplete->setActive(false);
        TaskTrigger::counterOftask = c;
        GameControllerScript::counterOfCampos = -1; // no entry point ran
        log.clear();
    }
};

TEST_F(TaskChain, EveryRowMovesTheTriggerSwitchesTheMarkerAndCallsItsEntryPoint) {
    struct Row {
        int c, n;
        int triggerAt;     // the marker the trigger lands on; -1: not moved
        bool withScale;    // the trigger takes the marker's scale too
        int spot;          // the camera spot of the entry point that ran; -1: none
        bool minimapShown; // marker n's minimap marker afterwards
        bool complete;     // the level-complete panel opened at once
    };
    const Row rows[] = {
        {0, 1, 1, true, -1, true, false},    {1, 2, 2, false, 1, true, false},
        {2, 3, 3, false, -1, true, false},   {3, 4, 4, false, 2, true, false},
        {4, 5, 5, false, 3, true, false},    {5, 6, 6, false, 4, true, false},
        {6, 7, 7, false, 5, true, false},    {7, 8, 8, false, -1, true, false},
        {8, 9, 9, false, 6, true, false},    {9, 10, 10, false, 7, true, false},
        {10, 11, 11, false, 8, true, false}, {11, 12, 12, false, -1, true, true},
        {12, 13, 13, false, 9, true, false}, {13, 14, 14, false, 10, true, false},
        {14, 15, 15, true, -1, true, false}, {15, 22, 22, false, -1, true, true},
        {22, 16, 16, false, 3, true, false}, {16, 17, 17, false, 10, true, false},
        {17, 18, 18, false, 3, true, false}, {18, 23, 23, false, 8, true, false},
        {23, 19, 19, false, 3, true, false}, {20, 19, 19, false, 3, false, false},
        {19, 21, 21, false, 0, true, false}, {21, 21, -1, false, -1, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("task " + std::to_string(row.c));
        prepare(row.c);
        contact(cast.playerBody());
        EXPECT_EQ(TaskTrigger::counterOftask, row.c) << "the handler waits one frame";
        frames(1);

        EXPECT_EQ(TaskTrigger::counterOftask, row.n);
        ASSERT_FALSE(log.texts().empty());
        EXPECT_EQ(log.texts().front(), std::to_string(row.c));
        const SceneObject& t = cast.trigger->object();
        if (row.triggerAt >= 0) {
            const SceneObject& m = *cast.markers[std::size_t(row.triggerAt)];
            EXPECT_EQ(t.localPosition(), m.localPosition());
            EXPECT_TRUE(sameRotation(t.localRotation(), m.localRotation()));
            EXPECT_EQ(t.localScale(), row.withScale ? m.localScale() : engine::Vec3{1.0f});
        } else {
            EXPECT_EQ(t.localPosition(), engine::Vec3{0.0f});
        }
        EXPECT_FALSE(cast.markers[std::size_t(row.c)]->activeSelf() && row.c != row.n);
        EXPECT_FALSE(cast.minimap(row.c).shown() && row.c != row.n);
        EXPECT_EQ(cast.markers[std::size_t(row.n)]->activeSelf(), row.c != row.n);
        EXPECT_EQ(cast.minimap(row.n).shown(), row.minimapShown);
        EXPECT_EQ(GameControllerScript::counterOfCampos, row.spot);
        EXPECT_EQ(cast.levelCompleted->activeSelf(), row.complete);
    }
}

TEST_F(TaskChain, TheLogLinesOfTasks21And22) {
    prepare(22);
    contact(cast.playerBody());
    frames(1);
    const auto texts = log.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "22"), 2) << "the counter, then the task's own line";

    // Task 21 keeps the trigger and the counter, so each entry repeats its steps.
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry + 1));
        log.clear();
        cast.markers[21]->setActive(true);
        cast.minimap(21).show();
        cast.gameComplete->setActive(false);
        TaskTrigger::counterOftask = 21;
        contact(cast.playerBody());
        frames(1);
        EXPECT_EQ(log.texts(), (std::vector<std::string>{"21", "CHANGER"}));
        EXPECT_EQ(TaskTrigger::counterOftask, 21);
        EXPECT_FALSE(cast.markers[21]->activeSelf());
        EXPECT_FALSE(cast.minimap(21).shown());
        EXPECT_TRUE(cast.gameComplete->activeSelf());
    }
}

TEST_F(TaskChain, OnlyThePlayerTagCountsAndTheCounterIsLoggedForEveryContact) {
    prepare(7);
    contact(*cast.stranger);
    frames(1);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"7"}));
    EXPECT_EQ(TaskTrigger::counterOftask, 7);
    EXPECT_EQ(cast.trigger->object().localPosition(), engine::Vec3{0.0f});

    // A body that is gone by the time the handler runs has no tag left: only the counter is logged.
    log.clear();
    contact(*cast.stranger);
    world.destroy(*cast.stranger);
    frames(1);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"7"}));
}

TEST_F(TaskChain, TheEatingTaskWaitsUntilTheSnacksAreOffTheTable) {
    prepare(3);
    cast.snacksonTable->setActive(true);
    contact(cast.playerBody());
    frames(1);
    EXPECT_EQ(TaskTrigger::counterOftask, 3);
    EXPECT_TRUE(cast.markers[3]->activeSelf());
    EXPECT_EQ(GameControllerScript::counterOfCampos, -1);

    // Off the table is not active in the hierarchy: here the snacks keep their own flag and their
    // group is hidden.
    SceneObject& group = *cast.snacksonTable->parent();
    group.setActive(false);
    contact(cast.playerBody());
    frames(1);
    group.setActive(true);
    EXPECT_EQ(TaskTrigger::counterOftask, 4);
    EXPECT_EQ(GameControllerScript::counterOfCampos, 2);
}

TEST_F(TaskChain, TwoContactsInOneFrameCarryOutTwoRows) {
    prepare(0);
    contact(cast.playerBody());
    contact(cast.playerBody());
    frames(1);
    EXPECT_EQ(TaskTrigger::counterOftask, 2);
    EXPECT_EQ(GameControllerScript::counterOfCampos, 1) << "the second handler found task 1: the shower";
    const auto texts = log.texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "0");
    EXPECT_EQ(texts[1], "1");
}

TEST_F(TaskChain, Task2HidesTheTouchPanelAndSlidesTheBodyIntoPlaceInOneSecond) {
    prepare(2);
    SceneObject& body = cast.playerBody();
    body.setLocalEulerAngles({0.0f, 10.0f, 0.0f});
    const engine::Vec3 from = body.localPosition(), to{-3.620789f, -1.074989f, 15.4294f};
    contact(body);
    frames(1);
    EXPECT_FALSE(cast.touchPannel->activeSelf());
    frames(29); // the tweens advance from the handler's frame on: half way, at an even pace
    EXPECT_LT(glm::distance(body.localPosition(), from + (to - from) * 0.5f), 1e-3f);
    frames(29);
    EXPECT_NE(body.localPosition(), (engine::Vec3{-3.620789f, -1.074989f, 15.4294f}));
    frames(1);
    EXPECT_EQ(body.localPosition(), (engine::Vec3{-3.620789f, -1.074989f, 15.4294f}));
    EXPECT_NEAR(body.localEulerAngles().y, 73.71f, 1e-3f);
    EXPECT_NEAR(body.localEulerAngles().x, 0.0f, 1e-3f);
    EXPECT_NEAR(body.localEulerAngles().z, 0.0f, 1e-3f);
}

TEST_F(TaskChain, WalkingIntoTheTriggerVolumeRunsTheRow) {
    startLevel(1);
    SceneObject& body = cast.playerBody();
    body.setPosition(cast.trigger->object().position());
    frames(3);
    EXPECT_EQ(TaskTrigger::counterOftask, 1);
}

} // namespace
} // namespace leveltest
