// The lifecycle contract: created before any start on a scene load, created on first activation for
// objects inactive at load, enabled on every activation, updates only for scripts that were running
// when the frame began.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace {

using engine::SceneObject;
using engine::World;

// Shared by all scripts and tests in this file, so that callbacks of different objects land in one
// list in the order they ran.
std::vector<std::string> journal;

// Writes each callback as "id.callback", which lets a test compare the whole order of calls with a
// plain list of strings.
struct Recorder : engine::Script {
    std::string id;
    explicit Recorder(std::string name) : id(std::move(name)) {}
    void onCreate() override { journal.push_back(id + ".create"); }
    void onEnable() override { journal.push_back(id + ".enable"); }
    void onDisable() override { journal.push_back(id + ".disable"); }
    void onStart() override { journal.push_back(id + ".start"); }
    void onUpdate() override { journal.push_back(id + ".update"); }
};

// Activates another object from its own creation step, as a director shows a sleeping body.
struct Activator : engine::Script {
    engine::Ref<SceneObject> target;
    void onCreate() override {
        journal.push_back("activator.create");
        // The entries on either side show whether the target's callbacks run inside this call or
        // only later.
        target->setActive(true);
        journal.push_back("activator.after");
    }
};

class Lifecycle : public ::testing::Test {
protected:
    // The list outlives each test, so without this a test would also see the entries of the one
    // before.
    void SetUp() override { journal.clear(); }
    World world;
};

// Creation and enabling go together, object by object, while starts wait for the first frame,
// where all of them come before the first update. Within each step the order is that in which the
// objects were built: a, b, c.
TEST_F(Lifecycle, SceneLoadCreatesEverythingBeforeAnyStart) {
    world.addScene("Fixture", [](engine::Scene& scene) {
        scene.createRoot("a").add<Recorder>("a");
        SceneObject& b = scene.createRoot("b");
        b.add<Recorder>("b");
        b.createChild("c").add<Recorder>("c");
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    world.runFrame();
    const std::vector<std::string> expected{"a.create", "a.enable", "b.create", "b.enable",
                                            "c.create", "c.enable", "a.start",  "b.start",
                                            "c.start",  "a.update", "b.update", "c.update"};
    EXPECT_EQ(journal, expected);
}

TEST_F(Lifecycle, InactiveObjectIsCreatedOnFirstActivationInsideTheCall) {
    SceneObject* sleeper = nullptr;
    world.addScene("Fixture", [&](engine::Scene& scene) {
        sleeper = &scene.createRoot("sleeper");
        sleeper->setActive(false);
        sleeper->add<Recorder>("sleeper");
        // The target is assigned only after add() returns, so the test relies on onCreate not
        // running inside add().
        scene.createRoot("director").add<Activator>().target = sleeper;
    });
    // No frame is run after this, so everything in the list happened during the load itself.
    ASSERT_TRUE(world.loadSceneNow(0));
    const std::vector<std::string> expected{"activator.create", "sleeper.create", "sleeper.enable",
                                            "activator.after"};
    EXPECT_EQ(journal, expected);
}

// activeSelf is the object's own switch, while activeInHierarchy also needs its parents on. Only a
// change of the second may raise enable or disable, so four setActive calls give just one of each.
TEST_F(Lifecycle, EnableAndDisableFollowActivityThroughParents) {
    SceneObject* parent = nullptr;
    SceneObject* child = nullptr;
    world.addScene("Fixture", [&](engine::Scene& scene) {
        parent = &scene.createRoot("parent");
        child = &parent->createChild("child");
        child->add<Recorder>("child");
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    // Drops the create and enable entries of the load, leaving only what the calls below cause.
    journal.clear();

    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    child->setActive(false); // already off in the hierarchy: no second disable
    child->setActive(true);  // still off through the parent: no enable
    parent->setActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
    EXPECT_EQ(journal, (std::vector<std::string>{"child.disable", "child.enable"}));
}

// The waker is built before the sleeper, yet the sleeper must not start or update in the frame
// that wakes it. It gets create and enable at once, and start and update one frame later.
TEST_F(Lifecycle, ScriptActivatedMidFrameTakesPartFromTheNextFrame) {
    SceneObject* late = nullptr;
    struct Waker : engine::Script {
        engine::Ref<SceneObject> target;
        // Runs again in the second frame, where the object is already active; the expected list
        // shows no second enable.
        void onUpdate() override { target->setActive(true); }
    };
    world.addScene("Fixture", [&](engine::Scene& scene) {
        scene.createRoot("waker").add<Waker>();
        late = &scene.createRoot("late");
        late->setActive(false);
        late->add<Recorder>("late");
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    // The waker was built first and the sleeper is inactive, so the first script in the list is
    // expected to be the Waker.
    world.scripts().front()->object().get<Waker>()->target = late;
    world.runFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"late.create", "late.enable"}));
    world.runFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"late.create", "late.enable", "late.start", "late.update"}));
}

// The frame walks only the scripts that run, yet in the order they were added: one switched off and
// on again (or added later to an object made earlier) keeps its place.
TEST_F(Lifecycle, UpdatesKeepTheOrderScriptsWereAddedInThroughReactivation) {
    SceneObject *a = nullptr, *b = nullptr;
    world.addScene("Fixture", [&](engine::Scene& scene) {
        a = &scene.createRoot("a");
        a->add<Recorder>("a");
        b = &scene.createRoot("b");
        b->add<Recorder>("b");
        scene.createRoot("c").add<Recorder>("c");
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    world.runFrame();
    a->setActive(false);
    b->setActive(false);
    b->setActive(true);
    a->setActive(true);
    world.runFrame(); // a and b were switched on in this frame's gap: they sit this one out
    a->add<Recorder>("a2");
    journal.clear();
    world.runFrame();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a2.start", "a.update", "b.update", "c.update", "a2.update"}));
}

TEST_F(Lifecycle, DestroyedObjectTakesNoFurtherCallsAndItsHandlesReadNone) {
    SceneObject* doomed = nullptr;
    world.addScene("Fixture", [&](engine::Scene& scene) {
        doomed = &scene.createRoot("doomed");
        doomed->add<Recorder>("doomed");
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    engine::Ref<SceneObject> handle = doomed;
    world.destroy(*doomed);
    // The handle must read none right after destroy(), before any frame has run. The plain pointer
    // gets no such update and must not be used from here on.
    EXPECT_FALSE(handle);
    world.runFrame();
    world.runFrame();
    // No frame ran before the destruction, so there is no start entry, but the object was enabled
    // and therefore still gets its disable.
    EXPECT_EQ(journal, (std::vector<std::string>{"doomed.create", "doomed.enable", "doomed.disable"}));
    EXPECT_EQ(world.currentScene()->rootCount(), 0u);
}

TEST_F(Lifecycle, ObjectDestroyedInItsOwnCreationIsNeitherEnabledNorDisabled) {
    // A second copy of a one-of-a-kind script removes itself as soon as it is created.
    struct Duplicate : Recorder {
        Duplicate() : Recorder("copy") {}
        void onCreate() override {
            // Recorded before the destruction, so the list proves that creation was reached.
            Recorder::onCreate();
            world().destroy(object());
        }
    };
    world.addScene("Fixture", [](engine::Scene& scene) {
        SceneObject& o = scene.createRoot("copy");
        o.add<Duplicate>();
        // Comes after the duplicate on the same object, so by the time its turn comes the object
        // is gone and it must not even be created.
        o.add<Recorder>("neighbour");
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    world.runFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"copy.create"}));
}

TEST_F(Lifecycle, FindSeesOnlyObjectsActiveInTheHierarchy) {
    world.addScene("Fixture", [](engine::Scene& scene) {
        SceneObject& canvas = scene.createRoot("Canvas");
        canvas.createChild("Click");
        SceneObject& hidden = scene.createRoot("Hidden");
        hidden.setActive(false);
        hidden.createChild("Secret");
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    // Fatal on failure, because the next line dereferences the result.
    ASSERT_NE(world.find("Click"), nullptr);
    EXPECT_EQ(world.find("Click")->path(), "Canvas/Click");
    // "Secret" is switched on itself and is left out only because its parent is off.
    EXPECT_EQ(world.find("Secret"), nullptr);
    EXPECT_EQ(world.find("Hidden"), nullptr);
    // The search must follow the current state: "Click" was found above and disappears once its
    // parent is switched off.
    world.find("Canvas")->setActive(false);
    EXPECT_EQ(world.find("Click"), nullptr);
}

} // namespace
