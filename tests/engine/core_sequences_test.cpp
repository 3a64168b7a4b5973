// Timed sequences: eager start, exact wait boundaries, resume order, and death with their scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace {

using engine::World;

// Starts coroutines on a script in a running world, steps frames and reads from this shared list
// which steps ran and in what order. The fixture loads scene A and runs one frame before each
// test, so the player has started and the next frame is number 2. Scene B is empty and serves only
// as a place to load into.
std::vector<std::string> steps;

struct Player : engine::Script {
    // The name is taken by value so that the coroutine keeps its own copy; a reference to the
    // caller's temporary would dangle after the first wait.
    engine::Sequence waits(std::string name, double seconds) {
        steps.push_back(name + ".begin");
        co_await wait(seconds);
        steps.push_back(name + ".end");
    }
    engine::Sequence frames(std::string name) {
        steps.push_back(name + ".begin");
        co_await nextFrame();
        steps.push_back(name + ".next");
        co_await nextFrame();
        steps.push_back(name + ".last");
    }
};

class Sequences : public ::testing::Test {
protected:
    void SetUp() override {
        steps.clear();
        world.addScene("A", [](engine::Scene& s) { s.createRoot("player").add<Player>(); });
        world.addScene("B", [](engine::Scene&) {});
        ASSERT_TRUE(world.loadSceneNow(0));
        world.runFrame();
    }
    Player& player() { return *world.currentScene()->root(0).get<Player>(); }
    // Frames until `step` appears; returns how many ran.
    int framesUntil(const std::string& step, int limit = 1000) {
        // Only the newest entry is compared, after each frame, so a step followed by another in
        // the same frame is missed and the search runs on to the limit and gives -1.
        for (int n = 1; n <= limit; ++n) {
            world.runFrame();
            if (!steps.empty() && steps.back() == step) return n;
        }
        return -1;
    }
    World world;
};

TEST_F(Sequences, StepsBeforeTheFirstWaitRunInsideTheCaller) {
    player().waits("s", 1.0);
    EXPECT_EQ(steps, (std::vector<std::string>{"s.begin"}));
}

TEST_F(Sequences, TimeWaitsResumeOnTheFirstFrameAtOrAfterTheirTime) {
    struct Case {
        double fps, seconds;
        int frames;
    };
    // The count is seconds times fps rounded up, and at least 1: 0.03 s at 50 fps is 1.5 frames,
    // so it resumes on the 2nd, and 0 s still takes one. The 300 frame case would show rounding
    // errors of the summed steps as a frame too many or too few.
    for (const Case c :
         {Case{60, 5.0, 300}, Case{60, 0.1, 6}, Case{30, 0.5, 15}, Case{60, 0.0, 1}, Case{50, 0.03, 2}}) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps, " + std::to_string(c.seconds) + " s");
        world.setFrameStep(1.0 / c.fps);
        steps.clear();
        player().waits("s", c.seconds);
        EXPECT_EQ(framesUntil("s.end"), c.frames);
    }
}

TEST_F(Sequences, ZeroWaitAndNextFrameNeverResumeInTheSameFrame) {
    struct Starter : engine::Script {
        engine::Ref<Player> other;
        void onUpdate() override {
            if (world().frame() == 3) other->waits("zero", 0.0);
        }
    };
    auto& starter = world.currentScene()->createRoot("starter").add<Starter>();
    // Set before any frame runs, because the update on frame 3 goes through it.
    starter.other = &player();
    world.runFrame(); // starter starts
    world.runFrame(); // frame 3: the sequence starts inside an update, before sequences resume
    EXPECT_EQ(steps, (std::vector<std::string>{"zero.begin"}));
    world.runFrame();
    EXPECT_EQ(steps, (std::vector<std::string>{"zero.begin", "zero.end"}));
}

TEST_F(Sequences, SequencesDueInOneFrameResumeInTheOrderTheyStarted) {
    player().waits("first", 0.5);
    player().frames("frames");
    player().waits("second", 0.5);
    world.runFrame();
    // Entries 0 to 2 are the three begins, written by the calls themselves, so entry 3 is the
    // first to resume.
    EXPECT_EQ(steps[3], "frames.next"); // one-frame waits come before time waits
    framesUntil("second.end");
    // Both waits end in the same frame. In the wrong order "first.end" would be the newest entry,
    // the search would run out, and the comparison below would fail.
    const std::vector<std::string> tail(steps.end() - 2, steps.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"first.end", "second.end"}));
}

TEST_F(Sequences, UnloadingTheSceneDestroysWaitingSequencesWithoutFurtherSteps) {
    player().waits("s", 1.0);
    world.loadScene("B");
    world.runFrame();
    EXPECT_EQ(world.scheduler().waitingCount(), 0u);
    // 120 frames are 2 s at the default step, well past the 1 s wait, so a sequence that was still
    // alive would have written its end.
    for (int i = 0; i < 120; ++i) world.runFrame();
    EXPECT_EQ(steps, (std::vector<std::string>{"s.begin"}));
}

TEST_F(Sequences, ASequenceOfAnObjectKeptAcrossLoadsGoesOnAfterTheLoad) {
    // The reference is taken before the load, since player() looks in the current scene and B
    // creates no roots.
    Player& kept = player();
    kept.waits("s", 1.0);
    world.keepAcrossLoads(kept.object());
    world.loadScene("B");
    // The frame that carries out the load counts as well: 1 s is 60 frames, with none lost or
    // repeated by the change of scene.
    EXPECT_EQ(framesUntil("s.end"), 60);
}

} // namespace
