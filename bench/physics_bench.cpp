// PhysicsStep: one physics step with 1k and 10k moving bodies and triggers - one in ten a moving
// body that moves every step, the others trigger volumes - among as many static walls. The density
// stays the same as the count grows, so a near-linear step costs about ten times as much at 10k.
// WalkingFrame: a whole frame of a small level with a walking player (see below).
// "allocs" counts heap allocations per iteration (none once the first frames have sized buffers).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/media/animator.h"
#include "engine/motion/character_controller.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/nav_agent.h"
#include "engine/motion/navigation.h"
#include "engine/motion/tween.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "tests/support/counting_allocator.h"
#include "tools/navbake/bake.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

void PhysicsStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::World world;
    std::vector<SceneObject*> movers;
    world.addScene("Bench", [&](engine::Scene& scene) {
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        SceneObject* block = nullptr;
        for (int i = 0; i < count; ++i) {
            const Vec3 at{static_cast<float>(i % side) * 3.0f, 0.0f, static_cast<float>(i / side) * 3.0f};
            if (i % 10 == 3) { // scattered over rows and columns
                // It stands in the trigger to its right, or at the row's end in the one to its left
                // (further in, as the walk below drifts up to 0.8 right).
                SceneObject& m = scene.createRoot("Mover");
                m.setLocalPosition(at + Vec3(i % side == side - 1 ? -2.3f : 1.5f, 0, 0));
                m.add<engine::KinematicBody>();
                auto& c = m.add<engine::CapsuleCollider>();
                c.radius = 0.3f;
                c.height = 1.8f;
                movers.push_back(&m);
            } else {
                SceneObject& t = scene.createRoot("Trigger");
                t.setLocalPosition(at);
                auto& c = t.add<engine::BoxCollider>();
                c.size = {2.5f, 2, 2.5f};
                c.isTrigger = true;
            }
            // Static geometry as much again, in groups of ten under one parent, as scenes are built.
            if (!block || i % 10 == 0) block = &scene.createRoot("Block");
            SceneObject& s = block->createChild("Wall");
            s.setLocalPosition(at + Vec3(0, 0, 1.5f));
            s.setLocalEulerAngles({0, static_cast<float>(i % 90), 0});
            s.add<engine::BoxCollider>().size = {1, 2, 0.3f};
        }
    });
    if (!world.loadSceneNow(0)) state.SkipWithError("scene did not load");
    float phase = 0.0f;
    auto moveAll = [&] {
        phase += 0.05f;
        const float dx = 0.02f * std::sin(phase);
        for (SceneObject* m : movers) m->setLocalPosition(m->localPosition() + Vec3(dx, 0, 0));
    };
    for (int i = 0; i < 10; ++i) {
        moveAll();
        world.physics().step(0.02f);
    }
    const long before = testsupport::allocationCount();
    for (auto _ : state) {
        moveAll();
        world.physics().step(0.02f);
    }
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(testsupport::allocationCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["contacts"] = static_cast<double>(world.physics().contactCount());
}

// A whole frame of a small level: a walking player among 150 solid colliders and 10 triggers, its
// follow camera, a follower agent on the navigation mesh and two endless tweens.
void WalkingFrame(benchmark::State& state) {
    engine::World world;
    // A scene made in code has no baked file: its mesh is baked as it loads.
    world.navigation().setBaker(
        [](const auto& geometry, const auto& settings) { return navbake::bake(geometry, settings); });
    engine::Joystick* stick = nullptr;
    SceneObject* player = nullptr;
    world.addScene("Level", [&](engine::Scene& scene) {
        scene.createRoot("Floor").add<engine::NavSurface>().size = {60, 0, 60};
        SceneObject& walls = scene.createRoot("Walls");
        for (int i = 0; i < 150; ++i) {
            SceneObject& w = walls.createChild("Wall");
            w.setLocalPosition(
                {static_cast<float>(i % 15) * 4.0f - 28.0f, 1, static_cast<float>(i / 15) * 6.0f - 27.0f});
            w.add<engine::BoxCollider>().size = {1, 2, 1};
        }
        for (int i = 0; i < 10; ++i) {
            SceneObject& t = scene.createRoot("Trigger");
            t.setLocalPosition({static_cast<float>(i) * 5.0f - 25.0f, 0, 2});
            auto& c = t.add<engine::BoxCollider>();
            c.isTrigger = true;
            c.size = {2, 2, 2};
        }
        stick = &scene.createRoot("Panel").add<engine::Joystick>();
        player = &scene.createRoot("Player");
        player->setLocalPosition({-26, 0, 0});
        auto& controller = player->add<engine::ThirdPersonController>();
        controller.joystick = stick;
        controller.afterInput = [](engine::ThirdPersonController& c) {
            c.animator()->setBool("Istrigger", true);
        };
        player->add<engine::CapsuleCollider>().center = {0, 1, 0};
        player->createChild("Model").add<engine::Animator>();
        scene.createRoot("Camera").add<engine::FollowCamera>().setTarget(player);
        SceneObject& follower = scene.createRoot("Follower");
        follower.setLocalPosition({-28, 0, 0});
        follower.add<engine::NavAgent>().stoppingDistance = 1.5f;
        scene.createRoot("Alarm");
    });
    if (!world.loadSceneNow(0)) state.SkipWithError("scene did not load");
    SceneObject& alarm = *world.currentScene()->findPath("Alarm");
    world.tweens().moveLocal(
        alarm,
        {.to = {.x = 350.0f}, .speed = 120.0f, .ease = engine::Ease::Spring, .loop = engine::Loop::PingPong});
    world.tweens().rotateLocal(
        alarm,
        {.to = {.z = 10.0f}, .speed = 120.0f, .ease = engine::Ease::Spring, .loop = engine::Loop::PingPong});
    auto* agent = world.currentScene()->findPath("Follower")->get<engine::NavAgent>();
    long frame = 0;
    auto walk = [&] {
        // Back and forth along the row of triggers, the follower always after the player.
        stick->set({(++frame / 600) % 2 ? -1.0f : 1.0f, 0.0f});
        agent->setDestination(player->position());
        world.runFrame();
    };
    for (int i = 0; i < 120; ++i) walk();
    const long before = testsupport::allocationCount();
    for (auto _ : state) walk();
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(testsupport::allocationCount() - before), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(PhysicsStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(WalkingFrame)->Unit(benchmark::kMicrosecond);
