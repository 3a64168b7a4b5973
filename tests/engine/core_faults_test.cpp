// Contained faults: an exception that a script lets out of any engine callback ends that callback
// only. It is logged as one error line naming the script's class, its object and what failed; the
// rest of the frame and later frames go on; the host takes the fault once.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui.h"

namespace {

using engine::SceneObject;

// Throws "boom" from the callback named by `hook`, the first time it is called.
struct Thrower : engine::Script {
    // Set after the script is added but before it starts. A name that matches no callback makes
    // the script never throw.
    std::string hook;
    bool thrown = false;
    void fail(const char* here) {
        // The order matters: the exchange runs only when the name matches, so calls from other
        // callbacks do not use up the single throw.
        if (hook != here || std::exchange(thrown, true)) return;
        throw std::runtime_error("boom");
    }
    engine::Sequence failLater() {
        // Waits a frame first, so the exception comes out of the resumed sequence and not out of
        // onStart, which started it.
        co_await nextFrame();
        fail("sequence");
    }
    void onStart() override {
        fail("start");
        if (hook == "sequence") failLater();
        // Thrown from the world's posted events and not from a script callback, which is why the
        // expected line for this case names no script or object. The lambda uses `this`, so the
        // script must still exist when the event runs.
        if (hook == "posted event") world().post(0.0, [this] { fail("posted event"); });
    }
    void onUpdate() override { fail("update"); }
    void onLateUpdate() override { fail("late update"); }
    void onTriggerEnter(engine::Collider&) override { fail("trigger enter"); }
    void press() { fail("button press"); }
};

// Counts its updates: the frame goes on around a failed script.
struct Witness : engine::Script {
    int updates = 0;
    void onUpdate() override { ++updates; }
};

struct Case {
    const char* hook;
    const char* line; // the one error line
};

// Runs the same small scene once for each callback that can throw. Each row must give exactly one
// error line, the same text as the fault, and a witness that missed no frame.
TEST(ContainedFaults, OneErrorLineNamingTheScriptAndTheFrameGoesOn) {
    // In the button line the first "press" belongs to the kind of callback and the second is the
    // method name given to onClick.
    const std::vector<Case> cases = {
        {"start", "Thrower on Home/Desk failed in start: boom"},
        {"update", "Thrower on Home/Desk failed in update: boom"},
        {"late update", "Thrower on Home/Desk failed in late update: boom"},
        {"sequence", "Thrower on Home/Desk failed in sequence: boom"},
        {"trigger enter", "Thrower on Home/Desk failed in trigger enter: boom"},
        {"button press", "Thrower on Home/Desk failed in button press press: boom"},
        {"posted event", "A posted event failed: boom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        // Declared before the world, so it is destroyed after it and can take lines for the
        // world's whole life.
        engine::MemoryLog log;
        engine::World world;
        // Makes every frame as long as a physics step, so that the few frames below also give the
        // trigger row its physics.
        world.setFrameStep(engine::World::kPhysicsStep);
        Witness* witness = nullptr;
        engine::Button* button = nullptr;
        world.addScene("Fixture", [&](engine::Scene& scene) {
            SceneObject& desk = scene.createRoot("Home").createChild("Desk");
            // No position is set for the desk or the walker, so their boxes overlap from the start
            // and the trigger is entered without any movement.
            desk.add<engine::BoxCollider>().isTrigger = true;
            Thrower& thrower = desk.add<Thrower>();
            thrower.hook = c.hook;
            button = &desk.add<engine::Button>();
            button->onClick.push_back(
                {&desk, "Thrower", "press", std::nullopt, [&thrower] { thrower.press(); }});
            SceneObject& walker = scene.createRoot("Walker");
            walker.add<engine::KinematicBody>();
            walker.add<engine::BoxCollider>();
            witness = &scene.createRoot("Clock").add<Witness>();
        });
        ASSERT_TRUE(world.loadSceneNow(0));
        for (int frame = 0; frame < 4; ++frame) {
            world.runFrame();
            if (frame == 1) {
                // Must return true in the throwing row as well: the exception is contained inside
                // press() and does not reach this caller.
                EXPECT_TRUE(button->press());
            }
        }
        std::vector<std::string> errors;
        for (const auto& line : log.lines())
            if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
        EXPECT_EQ(errors, std::vector<std::string>{c.line});
        // Four frames ran, so a count of 4 means that the frame with the fault also reached the
        // witness.
        EXPECT_EQ(witness->updates, 4) << "the scripts around the failed one keep running";
        EXPECT_EQ(world.takeFault(), std::optional<std::string>(c.line));
        EXPECT_EQ(world.takeFault(), std::nullopt) << "a fault is taken once";
    }
}

// With a handler set, the fault goes to it and is not left waiting, so faulted() reads false
// afterwards. Thrower throws in its first update only, so three frames must give one call.
TEST(ContainedFaults, TheHandlerTakesTheFaultAtTheFrameEnd) {
    engine::MemoryLog log;
    engine::World world;
    world.addScene("Fixture",
                   [](engine::Scene& scene) { scene.createRoot("Desk").add<Thrower>().hook = "update"; });
    ASSERT_TRUE(world.loadSceneNow(0));
    std::vector<std::string> handled;
    world.setFaultHandler([&](const std::string& fault) { handled.push_back(fault); });
    for (int frame = 0; frame < 3; ++frame) world.runFrame();
    EXPECT_EQ(handled, std::vector<std::string>{"Thrower on Desk failed in update: boom"});
    EXPECT_FALSE(world.faulted());
}

} // namespace
