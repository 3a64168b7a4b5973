// Trigger contacts: enter / stay / exit per physics step between a trigger volume and the colliders
// of a moving body, to the scripts of both objects; disabled colliders and inactive objects take
// part in nothing; static geometry raises nothing. A collider's world shape follows every change.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

std::vector<std::string> journal;

struct Recorder : engine::Script {
    void note(const char* event, engine::Collider& other) {
        journal.push_back(object().name() + "." + event + "(" + other.object().name() + ")");
    }
    void onTriggerEnter(engine::Collider& other) override { note("enter", other); }
    void onTriggerStay(engine::Collider& other) override { note("stay", other); }
    void onTriggerExit(engine::Collider& other) override { note("exit", other); }
};

// A trigger "Gate" (2 x 2 x 2 at the origin), a moving body "Walker" with a small box (and a
// second box on its child "Foot", off until a case turns it on), and static geometry "Rock"
// (solid) and "Zone" (a trigger) overlapping each other and the gate, clear of the walker's place
// inside it.
struct Fixture {
    engine::World world;
    SceneObject* gate = nullptr;
    SceneObject* walker = nullptr;
    SceneObject* foot = nullptr;
    SceneObject* rock = nullptr;
    engine::BoxCollider* walkerBox = nullptr;
    engine::BoxCollider* footBox = nullptr;

    Fixture() {
        world.setFrameStep(engine::World::kPhysicsStep); // one physics step a frame
        world.addScene("Fixture", [this](engine::Scene& scene) {
            gate = &scene.createRoot("Gate");
            gate->add<engine::BoxCollider>().size = Vec3(2.0f);
            gate->get<engine::BoxCollider>()->isTrigger = true;
            gate->add<Recorder>();
            walker = &scene.createRoot("Walker");
            walker->setLocalPosition({10, 0, 0});
            walker->add<engine::KinematicBody>();
            walkerBox = &walker->add<engine::BoxCollider>();
            walkerBox->size = Vec3(0.5f);
            walker->add<Recorder>();
            foot = &walker->createChild("Foot");
            footBox = &foot->add<engine::BoxCollider>();
            footBox->size = Vec3(0.2f);
            footBox->setEnabled(false);
            foot->add<Recorder>();
            rock = &scene.createRoot("Rock");
            rock->setLocalPosition({0, 0, -0.9f});
            rock->add<engine::BoxCollider>();
            rock->add<Recorder>();
            SceneObject& zone = scene.createRoot("Zone");
            zone.setLocalPosition({0, 0, -0.9f});
            zone.add<engine::SphereCollider>().isTrigger = true;
            zone.add<Recorder>();
        });
        EXPECT_TRUE(world.loadSceneNow(0));
        world.runFrame();
        journal.clear();
    }
};

using Step = std::function<void(Fixture&)>;
const Step inside = [](Fixture& f) { f.walker->setLocalPosition({0.5f, 0, 0}); };
const Step outside = [](Fixture& f) { f.walker->setLocalPosition({10, 0, 0}); };

struct Case {
    const char* name;
    std::vector<Step> steps; // one per physics step, run before it
    std::vector<std::string> expected;
};

const Case cases[] = {
    {"enter, stay, leave",
     {inside, inside, outside, outside},
     {"Gate.enter(Walker)", "Walker.enter(Gate)", "Gate.stay(Walker)", "Walker.stay(Gate)",
      "Gate.exit(Walker)", "Walker.exit(Gate)"}},
    {"a collider disabled inside raises no exit, and enters again when enabled",
     {inside, [](Fixture& f) { f.walkerBox->setEnabled(false); },
      [](Fixture& f) { f.walkerBox->setEnabled(true); }},
     {"Gate.enter(Walker)", "Walker.enter(Gate)", "Gate.enter(Walker)", "Walker.enter(Gate)"}},
    {"a trigger whose object goes inactive raises no exit",
     {inside, [](Fixture& f) { f.gate->setActive(false); },
      [](Fixture& f) {
          f.walker->setLocalPosition({10, 0, 0});
      },
      [](Fixture& f) { f.gate->setActive(true); }},
     {"Gate.enter(Walker)", "Walker.enter(Gate)"}},
    {"two colliders of one body give two enters",
     {[](Fixture& f) {
         f.footBox->setEnabled(true);
         inside(f);
     }},
     {"Gate.enter(Walker)", "Walker.enter(Gate)", "Gate.enter(Foot)", "Foot.enter(Gate)"}},
    {"static geometry inside the trigger raises nothing", {outside, outside}, {}},
    {"a body's own trigger does not meet its own colliders",
     {[](Fixture& f) { f.footBox->setEnabled(true), f.footBox->isTrigger = true; }},
     {}},
    {"a turned trigger is an oriented box: inside its bounds but outside the box raises nothing",
     {[](Fixture& f) {
          f.gate->setLocalEulerAngles({0, 45, 0});
          f.walker->setLocalPosition({1.1f, 0, 1.1f});
          f.walkerBox->size = Vec3(0.1f);
      },
      [](Fixture& f) {
          f.walker->setLocalPosition({0.5f, 0, 0.5f});
      }},
     {"Gate.enter(Walker)", "Walker.enter(Gate)"}},
    {"a trigger follows its parent's scale",
     {[](Fixture& f) {
          f.gate->setLocalScale({3, 1, 1});
          f.walker->setLocalPosition({2.5f, 0, 0});
      },
      [](Fixture& f) {
          f.walker->setLocalPosition({3.5f, 0, 0});
      }},
     {"Gate.enter(Walker)", "Walker.enter(Gate)", "Gate.exit(Walker)", "Walker.exit(Gate)"}},
    {"a trigger carried onto a body by an object it was put under",
     {[](Fixture& f) {
          f.walker->setLocalPosition({5, 0, 0});
          f.gate->setParent(&f.world.createObject("Carrier"));
      },
      [](Fixture& f) {
          f.gate->parent()->setLocalPosition({5, 0, 0});
      }},
     {"Gate.enter(Walker)", "Walker.enter(Gate)"}},
};

TEST(PhysicsTriggers, EnterStayExitTable) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (const Step& step : c.steps) {
            step(f);
            f.world.runFrame();
        }
        EXPECT_EQ(journal, c.expected);
    }
}

// A callback that switches things off mid-step: later calls of the same step skip what no longer
// takes part.
struct SwitchOff : engine::Script {
    void onTriggerEnter(engine::Collider& other) override {
        journal.push_back("switch off " + other.object().name());
        other.object().setActive(false);
    }
};

TEST(PhysicsTriggers, CallbackThatDeactivatesTheOtherSideStopsItsCalls) {
    Fixture f;
    f.gate->add<SwitchOff>();
    inside(f);
    f.world.runFrame();
    f.world.runFrame();
    const std::vector<std::string> expected{"Gate.enter(Walker)", "switch off Walker"};
    EXPECT_EQ(journal, expected);
}

TEST(PhysicsTriggers, ShapesMeetAsTheyLook) {
    struct Row {
        const char* name;
        std::function<void(SceneObject&)> addGate;
        Vec3 at;
        bool meets;
    };
    const auto sphere = [](SceneObject& o) { o.add<engine::SphereCollider>().radius = 1.0f; };
    const auto capsule = [](SceneObject& o) {
        auto& c = o.add<engine::CapsuleCollider>();
        c.radius = 0.5f;
        c.height = 4.0f;
    };
    const Row rows[] = {
        {"sphere, near its surface", sphere, {0.9f, 0, 0}, true},
        {"sphere, in the corner of its bounds", sphere, {0.85f, 0.85f, 0}, false},
        {"capsule, along its length", capsule, {0, 1.8f, 0.6f}, true},
        {"capsule, beside its end cap", capsule, {0.5f, 2.1f, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine::World world;
        world.setFrameStep(engine::World::kPhysicsStep);
        world.addScene("Shapes", [&](engine::Scene& scene) {
            SceneObject& gate = scene.createRoot("Gate");
            row.addGate(gate);
            for (auto* c : gate.getAll<engine::Collider>()) c->isTrigger = true;
            SceneObject& probe = scene.createRoot("Probe");
            probe.setLocalPosition(row.at);
            probe.add<engine::KinematicBody>();
            probe.add<engine::SphereCollider>().radius = 0.2f;
        });
        ASSERT_TRUE(world.loadSceneNow(0));
        world.runFrame();
        EXPECT_EQ(world.physics().contactCount(), row.meets ? 1u : 0u);
    }
}

// A collider that changes body - taken off one, or brought under one through an object above it -
// is paired as what it is now from the next step on: no contact lost for a step, none kept that
// its new body makes impossible.
TEST(PhysicsTriggers, CollidersThatChangeBodyArePairedAsWhatTheyAreNow) {
    struct Row {
        const char* name;
        void (*change)(SceneObject& sensor, SceneObject& other);
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"a trigger taken off its body keeps its contact with another body",
         [](SceneObject& sensor, SceneObject&) { sensor.setParent(nullptr); },
         {"Sensor.enter(Other)", "Other.enter(Sensor)", "Sensor.stay(Other)", "Other.stay(Sensor)",
          "Sensor.stay(Other)", "Other.stay(Sensor)"}},
        {"a trigger whose grandparent goes under the other body becomes part of it",
         [](SceneObject& sensor, SceneObject& other) {
             sensor.setParent(nullptr);
             SceneObject& holder = other.world().createObject("Holder");
             sensor.setParent(&holder.createChild("Middle"));
             other.world().runFrame(); // static now, still in contact
             holder.setParent(&other);
         },
         {"Sensor.enter(Other)", "Other.enter(Sensor)", "Sensor.stay(Other)", "Other.stay(Sensor)",
          "Sensor.exit(Other)", "Other.exit(Sensor)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine::World world;
        world.setFrameStep(engine::World::kPhysicsStep);
        SceneObject* sensor = nullptr;
        SceneObject* other = nullptr;
        world.addScene("Bodies", [&](engine::Scene& scene) {
            SceneObject& carrier = scene.createRoot("Carrier");
            carrier.add<engine::KinematicBody>();
            sensor = &carrier.createChild("Sensor");
            auto& box = sensor->add<engine::BoxCollider>();
            box.size = Vec3(2.0f);
            box.isTrigger = true;
            sensor->add<Recorder>();
            other = &scene.createRoot("Other");
            other->setLocalPosition({0.5f, 0, 0});
            other->add<engine::KinematicBody>();
            other->add<engine::BoxCollider>();
            other->add<Recorder>();
        });
        ASSERT_TRUE(world.loadSceneNow(0));
        journal.clear();
        world.runFrame();
        row.change(*sensor, *other);
        world.runFrame();
        world.runFrame();
        EXPECT_EQ(journal, row.expected);
    }
}

// A scene may place or scale a collider past what a float holds; its extent then is infinite or no
// number at all. Such a collider meets nothing, and the sorting and searching around it stay sound (checked
// under the sanitizers); the others meet as before.
TEST(PhysicsTriggers, CollidersTooLargeToMeasureMeetNothingAndHarmNoOther) {
    engine::World world;
    world.setFrameStep(engine::World::kPhysicsStep);
    SceneObject* firstWalker = nullptr;
    world.addScene("Crowd", [&](engine::Scene& scene) {
        for (int i = 0; i < 40; ++i) {
            const bool huge = i % 2 == 1;
            auto place = [&](SceneObject& o, float z) {
                o.setLocalPosition({static_cast<float>(i) * 3.0f, 0, z});
                if (huge) o.setLocalScale(Vec3(3e38f));
            };
            SceneObject& gate = scene.createRoot("Gate");
            place(gate, 0);
            auto& g = gate.add<engine::BoxCollider>();
            g.size = Vec3(huge ? 3e38f : 2.0f);
            g.isTrigger = true;
            SceneObject& walker = scene.createRoot("Walker");
            place(walker, 0);
            walker.add<engine::KinematicBody>();
            walker.add<engine::BoxCollider>().size = Vec3(huge ? 3e38f : 0.5f);
            if (!firstWalker) firstWalker = &walker;
            SceneObject& wall = scene.createRoot("Wall");
            place(wall, 1.5f);
            wall.add<engine::BoxCollider>().size = Vec3(huge ? 3e38f : 1.0f);
        }
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    // One more walker, placed past the largest float.
    auto walkBeyond = [](engine::World& w) {
        SceneObject& far = w.createObject("Far");
        far.setLocalPosition({3e38f, 0, 0});
        SceneObject& beyond = far.createChild("Beyond");
        beyond.setLocalPosition({1e38f, 0, 0});
        beyond.add<engine::KinematicBody>();
        beyond.add<engine::BoxCollider>();
    };
    walkBeyond(world);
    for (int i = 0; i < 3; ++i) world.runFrame();
    EXPECT_EQ(world.physics().contactCount(), 20u);
    // And as the only mover, beside a trigger.
    engine::World lone;
    lone.createObject("Gate").add<engine::BoxCollider>().isTrigger = true;
    walkBeyond(lone);
    lone.physics().step(0.02f);
    EXPECT_EQ(lone.physics().contactCount(), 0u);
    const Vec3 moved = world.physics().moveBody(*firstWalker, engine::BodyShape{}, {0, 0, 2});
    EXPECT_LT(moved.z, 1.0f); // stopped by its own wall
}

// A collider's world shape, once read, is kept until something changes it: a move, turn or new scale
// of its object or of one above it, a new parent, or new numbers of the collider itself. After each
// change it is what a collider never read before measures.
TEST(PhysicsShapes, FollowEveryChangeAfterTheyWereRead) {
    struct Chain {
        SceneObject* top;
        SceneObject* middle;
        SceneObject* holder;
        engine::CapsuleCollider* capsule;
        engine::BoxCollider* box;
    };
    engine::World world;
    auto chain = [&](const char* name) {
        SceneObject& top = world.createObject(name);
        top.setLocalPosition({1, 2, 3});
        SceneObject& middle = top.createChild("Middle");
        middle.setLocalEulerAngles({0, 30, 0});
        SceneObject& holder = middle.createChild("Holder");
        holder.setLocalPosition({0.5f, 0, 0});
        auto& capsule = holder.add<engine::CapsuleCollider>();
        auto& box = holder.add<engine::BoxCollider>();
        return Chain{&top, &middle, &holder, &capsule, &box};
    };
    Chain read = chain("Read");
    SceneObject& elsewhere = world.createObject("Elsewhere");
    elsewhere.setLocalPosition({-4, 0, 7});
    elsewhere.setLocalScale({2, 1, 2});
    const struct {
        const char* change;
        std::function<void(Chain&)> apply;
    } changes[] = {
        {"the top moves",
         [](Chain& c) {
             c.top->setLocalPosition({5, 0, -2});
         }},
        {"the middle turns",
         [](Chain& c) {
             c.middle->setLocalEulerAngles({10, 80, 0});
         }},
        {"the middle grows",
         [](Chain& c) {
             c.middle->setLocalScale({1, 3, 1});
         }},
        {"the holder is placed in the world",
         [](Chain& c) {
             c.holder->setPosition({0, 1, 0});
         }},
        {"the holder changes parent", [&](Chain& c) { c.holder->setParent(&elsewhere, false); }},
        {"the collider's numbers change",
         [](Chain& c) {
             c.capsule->radius = 0.8f;
             c.capsule->height = 3.0f;
             c.box->size = {1, 2, 3};
             c.box->center = {0, 1, 0};
         }},
        {"the parent it has now moves",
         [&](Chain&) {
             elsewhere.setLocalPosition({3, 3, 3});
         }},
    };
    auto same = [](const engine::WorldShape& a, const engine::WorldShape& b) {
        return a.center == b.center && a.bounds.min == b.bounds.min && a.bounds.max == b.bounds.max &&
               a.a == b.a && a.b == b.b && a.radius == b.radius && a.axes == b.axes && a.half == b.half;
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(changes[i].change);
        (void)read.capsule->worldShape(), (void)read.box->worldShape();
        changes[i].apply(read);
        Chain fresh = chain("Fresh"); // the same chain, through the same changes, read only now
        for (std::size_t k = 0; k <= i; ++k) changes[k].apply(fresh);
        EXPECT_TRUE(same(read.capsule->worldShape(), fresh.capsule->worldShape()));
        EXPECT_TRUE(same(read.box->worldShape(), fresh.box->worldShape()));
    }
}

// The colliders of moving bodies a sweep meets are those among every solid it meets, in the same
// order: switched-off ones of shown objects count, hidden objects, triggers and the ignored body not.
TEST(PhysicsCasts, TheBodiesASweepMeetsAreThoseAmongEverySolidItMeets) {
    engine::World world;
    SceneObject* ignored = nullptr;
    world.addScene("Street", [&](engine::Scene& scene) {
        auto solid = [&](const char* name, float x, bool body) -> engine::BoxCollider& {
            SceneObject& o = scene.createRoot(name);
            o.setLocalPosition({x, 0, 0});
            if (body) o.add<engine::KinematicBody>();
            return o.add<engine::BoxCollider>();
        };
        solid("Wall", -6, false);
        solid("Walker", -4, true);
        solid("Door", -2, false).setEnabled(false);
        solid("OpenCar", 0, true).setEnabled(false);
        solid("Gate", 2, true).isTrigger = true;
        solid("Hidden", 3, true).object().setActive(false);
        ignored = &solid("Self", 4, true).object();
        solid("Runner", 6, true);
        solid("FarAway", 6, true).object().setLocalPosition({6, 0, 9});
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    std::vector<engine::Collider*> all, bodies;
    world.physics().castAll({-9, 0, 0}, {9, 0, 0}, 0.2f, ignored, all);
    std::erase_if(all, [](const engine::Collider* c) { return c->body() == nullptr; });
    world.physics().castAllBodies({-9, 0, 0}, {9, 0, 0}, 0.2f, ignored, bodies);
    EXPECT_EQ(bodies, all);
    std::vector<std::string> names;
    for (const engine::Collider* c : bodies) names.push_back(c->object().name());
    EXPECT_EQ(names, (std::vector<std::string>{"Walker", "OpenCar", "Runner"}));
}

// A capsule meets a box when some point of its segment comes within its radius of the box: lying
// far along, over it, or past a turned box's corner, just within reach and just out of it.
TEST(PhysicsShapes, CapsulesMeetBoxesWithinTheirRadius) {
    const auto box = [](float turnDegrees) {
        engine::WorldShape s;
        s.kind = engine::ColliderKind::Box;
        s.axes = glm::mat3_cast(engine::fromEulerDegrees({0, turnDegrees, 0}));
        s.half = Vec3(1.0f);
        const Vec3 extent = glm::abs(s.axes[0]) + glm::abs(s.axes[1]) + glm::abs(s.axes[2]);
        s.bounds = {-extent, extent};
        return s;
    };
    const auto capsule = [](Vec3 a, Vec3 b, float radius) {
        engine::WorldShape s;
        s.kind = engine::ColliderKind::Capsule;
        s.a = a, s.b = b, s.radius = radius;
        s.center = (a + b) * 0.5f;
        s.bounds = {glm::min(a, b) - Vec3(radius), glm::max(a, b) + Vec3(radius)};
        return s;
    };
    const float corner = std::sqrt(2.0f); // a box turned 45 degrees reaches this far along x and z
    const struct {
        const char* name;
        engine::WorldShape box, capsule;
        bool meets;
    } rows[] = {
        {"lying far along, its end just within reach", box(0), capsule({1.25f, 0, 0}, {12, 0, 0}, 0.3f),
         true},
        {"lying far along, its end just out of reach", box(0), capsule({1.35f, 0, 0}, {12, 0, 0}, 0.3f),
         false},
        {"lying over it, just within reach", box(0), capsule({-10, 1.25f, 0}, {10, 1.25f, 0}, 0.3f), true},
        {"lying over it, just out of reach", box(0), capsule({-10, 1.35f, 0}, {10, 1.35f, 0}, 0.3f), false},
        {"past a turned corner, within reach", box(45),
         capsule({corner + 0.25f, 0, -6}, {corner + 0.25f, 0, 6}, 0.3f), true},
        {"past a turned corner, out of reach", box(45),
         capsule({corner + 0.35f, 0, -6}, {corner + 0.35f, 0, 6}, 0.3f), false},
        {"through it", box(30), capsule({-3, 0, 0.5f}, {3, 0, 0.5f}, 0.1f), true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(engine::overlaps(row.box, row.capsule), row.meets) << row.name;
        EXPECT_EQ(engine::overlaps(row.capsule, row.box), row.meets) << row.name;
    }
}

} // namespace
