// Scene loading: requests apply at the end of the frame, after the requesting handler's later steps;
// objects kept across loads survive with their state; a scene that fails to build is not loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

using engine::SceneObject;
using engine::World;

// Steps a world by hand and checks which scene is current and what outlived the change. The
// fixture adds its scenes in a fixed order that gives them their indices: First is 0 and Next is
// 1. First asks for Next by itself on frame 2, so the number of frames a test runs decides whether
// that load has happened. The list is shared by the tests and emptied before each.
std::vector<std::string> events;

struct Loader : engine::Script {
    void onUpdate() override {
        if (world().frame() != 2) return;
        world().loadScene("Next");
        events.push_back("after request, scene " + world().currentScene()->name());
    }
};

struct Counter : engine::Script {
    int updates = 0;
    void onUpdate() override { ++updates; }
};

class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        world.addScene("First", [](engine::Scene& s) {
            s.createRoot("loader").add<Loader>();
            s.createRoot("music").add<Counter>();
        });
        world.addScene("Next", [](engine::Scene& s) { s.createRoot("menu"); });
        world.addScene("Broken",
                       [](engine::Scene&) { throw engine::SceneLoadError("Broken.json: Canvas: bad"); });
    }
    World world;
};

TEST_F(Scenes, LoadRequestedInAHandlerAppliesAfterItsLaterSteps) {
    ASSERT_TRUE(world.loadSceneNow(0));
    world.runFrame();
    world.runFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"after request, scene First"}));
    EXPECT_EQ(world.currentScene()->name(), "Next");
    EXPECT_EQ(world.currentSceneIndex(), 1);
}

TEST_F(Scenes, KeptObjectsSurviveLoadsWithTheirState) {
    ASSERT_TRUE(world.loadSceneNow(0));
    SceneObject* music = world.find("music");
    world.keepAcrossLoads(*music);
    // A Ref turns false once its object is destroyed, which a plain pointer could not show.
    engine::Ref<SceneObject> loader = world.find("loader");
    // The load lands at the end of frame 2, so two updates run in First and three in Next; a
    // counter rebuilt or reset by the load would end below 5.
    for (int i = 0; i < 5; ++i) world.runFrame();
    EXPECT_FALSE(loader); // the old scene is gone
    ASSERT_EQ(world.find("music"), music);
    EXPECT_EQ(music->get<Counter>()->updates, 5);
    EXPECT_TRUE(music->activeInHierarchy());
}

TEST_F(Scenes, ASceneThatFailsToBuildLeavesTheCurrentOneRunning) {
    ASSERT_TRUE(world.loadSceneNow(0));
    engine::MemoryLog log;
    world.loadScene("Broken");
    // Just one frame: on a second, Loader would ask for Next and the current scene would change
    // anyway.
    world.runFrame();
    EXPECT_EQ(world.currentScene()->name(), "First");
    EXPECT_TRUE(log.contains("Broken.json: Canvas: bad"));
    world.loadScene("Nowhere");
    // An unknown name is reported by the call itself, with no frame run in between.
    EXPECT_TRUE(log.contains("Scene 'Nowhere' is not in the scene list"));
}

} // namespace
