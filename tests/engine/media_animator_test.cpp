// The animator's state machine: parameter changes frame by frame and the state each frame ends in,
// blends between the poses, and the graph lines it refuses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/media/animator.h"

namespace {

// Drives animators directly, without a world: a test gives one a graph as text lines, sets
// parameters, calls step once a frame and reads back the state or the pose. Parameters have to be
// set before the step that should see them. No clips are loaded, so poses are judged by clip
// names, times and weights alone. The fixed step of a sixtieth of a second lets the tests turn
// seconds into whole frames.
constexpr float kFrame = 1.0f / 60.0f;

// A walking body as the scenes set it up: speed picks idle, walk or run; the snack sets its own.
const std::vector<std::string> kWalker = {
    "Idle = idle",
    "Walk = walk",
    "Run = run",
    "Carry = carry",
    "Munch = munch",
    "Turn = turn once",
    "any -> Munch when Istrigger and MoveSet_ID < 0.25 blend 0.2",
    "any -> Carry when MoveSet_ID > 0.25 and MoveSet_ID < 0.75 blend 0.2",
    "Carry -> Idle when MoveSet_ID <= 0.25",
    "Munch -> Idle when !Istrigger blend 0.2",
    "Idle -> Walk when Speed > 0.2 blend 0.2",
    "Walk -> Run when Speed > 5 blend 0.2",
    "Run -> Walk when Speed <= 5 blend 0.2",
    "Walk -> Idle when Speed <= 0.2 blend 0.2",
    "Turn -> Idle after 0.5 blend 0.1",
};
// Wake plays once but has no "after" line, so it holds until AfterSleep is cleared, however long
// that takes.
const std::vector<std::string> kSleeper = {"Asleep = asleep", "Wake = wake once",
                                           "Asleep -> Wake when AfterSleep blend 0.3",
                                           "Wake -> Asleep when !AfterSleep"};

// Frames count from 0, and the change is made before that frame's step, so its effect can show in
// the same frame.
struct Change {
    int frame;
    std::function<void(engine::Animator&)> set;
};

// The expected frames must be in rising order without repeats, and there must be at least one,
// since the last of them ends the run. Changes may stand in any order, but one later than the last
// expected frame is never made.
struct Case {
    const char* what;
    std::vector<std::string> graph;
    std::vector<Change> changes;
    std::vector<std::pair<int, const char*>> expect; // the state after that frame's step
};

// A step takes at most one transition. When the speed drops from 7 to 0 on frame 9, Run goes to
// Walk there and Walk to Idle on frame 10. On frame 6 of the snack both "any -> Munch" and "Carry
// -> Idle" hold, and Munch must win. The speed set during Carry has no effect until the body is
// back in Idle, which then walks on the next frame. Turn completes its 0.5 s with the 30th step,
// frame 29, and leaves on the one after.
TEST(AnimatorStateMachine, ParameterChangesPickTheStatePerFrame) {
    // The value is captured by copy because the returned function is called long after this one
    // has ended.
    const auto speed = [](float v) { return [v](engine::Animator& a) { a.setFloat("Speed", v); }; };
    const std::vector<Case> cases = {
        {"the controller's speed walks, runs and stops",
         kWalker,
         {{1, speed(3.0f)}, {5, speed(7.0f)}, {9, speed(0.0f)}},
         {{0, "Idle"}, {1, "Walk"}, {4, "Walk"}, {5, "Run"}, {9, "Walk"}, {10, "Idle"}}},
        {"the snack: 0.5 carries, 0 with Istrigger eats, the end of the feed goes back",
         kWalker,
         {{1, [](auto& a) { a.setFloat("MoveSet_ID", 0.5f); }},
          {3, speed(3.0f)},
          {6, [](auto& a) { a.setFloat("MoveSet_ID", 0.0f), a.setBool("Istrigger", true); }},
          {9, [](auto& a) { a.setBool("Istrigger", false); }}},
         {{1, "Carry"}, {3, "Carry"}, {5, "Carry"}, {6, "Munch"}, {8, "Munch"}, {9, "Idle"}, {10, "Walk"}}},
        {"a state that plays once leaves after its time",
         {"Turn = turn once", "Idle = idle", "Turn -> Idle after 0.5"},
         {},
         {{0, "Turn"}, {29, "Turn"}, {30, "Idle"}}},
        {"the sleeper wakes on AfterSleep and lies down again when it is cleared",
         kSleeper,
         {{2, [](auto& a) { a.setBool("AfterSleep", true); }},
          {7, [](auto& a) { a.setBool("AfterSleep", false); }}},
         {{1, "Asleep"}, {2, "Wake"}, {6, "Wake"}, {7, "Asleep"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Animator a;
        a.setGraph(c.graph);
        std::size_t next = 0;
        for (int frame = 0; frame <= c.expect.back().first; ++frame) {
            for (const Change& ch : c.changes)
                if (ch.frame == frame) ch.set(a);
            a.step(kFrame);
            // The index moves on only when its frame comes up, so an entry out of order would
            // block itself and all after it without a failure.
            if (next < c.expect.size() && c.expect[next].first == frame) {
                EXPECT_EQ(a.state(), c.expect[next].second) << "frame " << frame;
                ++next;
            }
        }
    }
}

TEST(AnimatorStateMachine, ABlendRunsItsTimeFromTheOldPose) {
    engine::Animator a;
    a.setGraph(kWalker);
    a.step(kFrame);
    a.setFloat("Speed", 3.0f);
    a.step(kFrame); // Idle -> Walk, blend 0.2 s = 12 frames
    // The step that took the transition already counts towards the new state, so these five make
    // six of the twelve frames: weight 0.5 and a time of 6 frames.
    for (int i = 0; i < 5; ++i) a.step(kFrame);
    engine::AnimatorPose p = a.pose();
    // Stops the test here if there is no blend, as the next line reads through the pointer.
    ASSERT_NE(p.from, nullptr);
    EXPECT_EQ(p.from->clip, "idle");
    EXPECT_EQ(p.state->clip, "walk");
    EXPECT_NEAR(p.weight, 0.5f, 1e-4f);
    EXPECT_NEAR(p.time, 6 * kFrame, 1e-5f);
    // Six more make twelve, the full 0.2 s, and the old pose must be dropped on exactly that step.
    for (int i = 0; i < 6; ++i) a.step(kFrame);
    p = a.pose();
    EXPECT_EQ(p.from, nullptr) << "the blend is over";
    EXPECT_FLOAT_EQ(p.weight, 1.0f);
    // Shown again, the machine starts over at its first state, unblended.
    a.onEnable();
    // Read before any further step, which could take a transition out of Idle at once.
    EXPECT_EQ(a.state(), "Idle");
    EXPECT_EQ(a.pose().from, nullptr);
}

TEST(AnimatorStateMachine, APacedClipRunsAtTheParameterOverItsPace) {
    struct Row {
        float speed;     // the "Speed" parameter
        float clipSpeed; // seconds of clip a second
    };
    // A walk whose steps cover 2 metres a second; a crawl or a dash keeps the legs within reason.
    for (const Row r :
         {Row{2.0f, 1.0f}, Row{3.0f, 1.5f}, Row{1.0f, 0.5f}, Row{0.1f, 0.25f}, Row{20.0f, 3.0f}}) {
        engine::Animator a;
        a.setGraph({"Walk = walk pace Speed 2"});
        a.setFloat("Speed", r.speed);
        for (int i = 0; i < 30; ++i) a.step(kFrame);
        EXPECT_NEAR(a.pose().time, 30 * kFrame * r.clipSpeed, 1e-4f) << "at speed " << r.speed;
    }
}

TEST(AnimatorStateMachine, BadGraphLinesAreRefusedByLine) {
    // The expected text need only occur somewhere in the message. The first two rows also fix its
    // opening, with the line number counted from 1 and the line quoted. A pace of 0 is refused
    // because the rate is a division by it.
    const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
        {{"Idle = idle", "Idle -> Wlk when Speed > 1"},
         "graph line 2 'Idle -> Wlk when Speed > 1': no state 'Wlk'"},
        {{"Idle = idle", "Idle = walk"}, "graph line 2 'Idle = walk': state 'Idle' twice"},
        {{"Idle idle"}, "expected 'STATE = CLIP' or 'FROM -> TO ...'"},
        {{"A = a", "B = b", "A -> B"}, "needs a condition or an 'after' time"},
        {{"A = a", "B = b", "A -> B when Speed > fast"}, "'fast' is not a number"},
        {{"A = a", "B = b", "A -> B after -1"}, "after needs a number of seconds"},
        {{"A = a twice"}, "'twice' is not 'once', 'speed X' or 'pace NAME X'"},
        {{"A = a pace Speed"}, "pace needs a parameter and a speed"},
        {{"A = a pace Speed 0"}, "pace needs a speed above 0"},
    };
    for (const auto& [lines, message] : cases) {
        SCOPED_TRACE(message);
        engine::Animator a;
        try {
            a.setGraph(lines);
            // Reached only when setGraph did not throw. An exception of another type passes the
            // handler below and fails the test too.
            ADD_FAILURE() << "accepted";
        } catch (const engine::SceneLoadError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

} // namespace
