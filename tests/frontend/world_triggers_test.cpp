// The interaction triggers: the door swings open for the player one frame after the entry and is
// sent closed 2 s later with its solid collider back on at once; the pick-up button shows while
// anything stands at the food; the get-in button shows while the player stands at the car, and any
// collider leaving hides either button until the next physics step.
#include <cmath>
#include <string>

#include "engine/motion/tween.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "front_fixture.h"
#include "level/car_trigger.h"
#include "level/door_open_triger.h"
#include "level/food_pick_trigger.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr Vec3 kAway{50.0f, 0.0f, 50.0f};

// A body that code moves: a kinematic object with one box collider, or two (a player's feet and
// body).
SceneObject& addBody(engine::Scene& scene, const std::string& name, const std::string& tag,
                     int colliders = 1) {
    SceneObject& body = scene.createRoot(name);
    body.setTag(tag);
    body.add<engine::KinematicBody>();
    for (int i = 0; i < colliders; ++i)
        body.add<engine::BoxCollider>().center = Vec3{0.0f, 0.5f * float(i), 0.0f};
    body.setPosition(kAway);
    return body;
}

SceneObject& addTriggerVolume(engine::Scene& scene, const std::string& name) {
    SceneObject& volume = scene.createRoot(name);
    auto& box = volume.add<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = Vec3{3.0f};
    return volume;
}

// Records the frame of each trigger entry that the door hears.
struct EntryProbe : engine::Script {
    long frame = -1;
    void onTriggerEnter(engine::Collider&) override { frame = world().frame(); }
};

class Door : public fixture::AppRun {
protected:
    void SetUp() override {
        AppRun::SetUp();
        world().addScene("GamePlay", [this](engine::Scene& scene) {
            door = &addTriggerVolume(scene, "Door");
            solid = &door->add<engine::MeshCollider>();
            solid->size = Vec3{1.0f, 2.0f, 0.1f};
            door->add<game::DoorOpenTriger>();
            probe = &door->add<EntryProbe>();
            player = &addBody(scene, "Player", "Player");
            dog = &addBody(scene, "Dog", "Untagged");
        });
        ASSERT_TRUE(world().loadSceneNow(0));
        frames(1);
    }
    // Moves `who` into the door's volume and runs frames until the door hears the entry (a few
    // physics steps at most).
    void walkIn(SceneObject& who) {
        who.setPosition(Vec3{0.0f});
        probe->frame = -1;
        for (int frame = 0; probe->frame < 0; ++frame) {
            if (frame == 10) {
                ADD_FAILURE() << "the door never heard " << who.name() << " enter";
                return;
            }
            frames(1);
        }
    }
    float angle() const { return door->localEulerAngles().y; } // 0..360: open is 270
    bool near(float a, float b) const { return std::abs(a - b) < 0.01f; }

    SceneObject* door = nullptr;
    engine::MeshCollider* solid = nullptr;
    EntryProbe* probe = nullptr;
    SceneObject* player = nullptr;
    SceneObject* dog = nullptr;
};

TEST_F(Door, OpensForThePlayerOneFrameAfterTheEntryAndClosesTwoSecondsLater) {
    walkIn(*player);
    EXPECT_TRUE(solid->enabled()); // the tag is checked one frame later
    frames(1);
    EXPECT_FALSE(solid->enabled());
    EXPECT_TRUE(world().tweens().running(*door, engine::TweenProperty::LocalRotation));
    const double opened = world().time();
    player->setPosition(kAway); // through the doorway
    // 90 degrees at 100 per second: the swing lasts 0.9 s, 54 frames (the first is the one it
    // started in), neither more nor less.
    int swing = 1;
    while (world().tweens().running(*door, engine::TweenProperty::LocalRotation) && swing < 200) {
        frames(1);
        ++swing;
    }
    EXPECT_EQ(swing, 54);
    runUntil(opened + 1.0);
    EXPECT_TRUE(near(angle(), 270.0f)) << angle();
    runUntil(opened + 2.0 - world().frameStep());
    EXPECT_FALSE(solid->enabled());
    frames(1);
    EXPECT_TRUE(solid->enabled()); // on again as the closing starts, the door still far from shut
    EXPECT_GT(angle(), 250.0f);
    runUntil(opened + 3.0);
    EXPECT_TRUE(near(angle(), 0.0f) || near(angle(), 360.0f)) << angle();
    EXPECT_TRUE(solid->enabled());
}

// Shut on a player still in the doorway, the door would hold them inside its volume, where walking
// on never enters it again.
TEST_F(Door, StaysOpenWhileThePlayerStandsInTheDoorwayAndClosesOnceTheyLeave) {
    walkIn(*player);
    frames(1);
    const double opened = world().time();
    runUntil(opened + 4.0);
    EXPECT_FALSE(solid->enabled());
    EXPECT_TRUE(near(angle(), 270.0f)) << angle();
    player->setPosition(kAway);
    runUntil(opened + 4.2);
    EXPECT_TRUE(solid->enabled());
    runUntil(opened + 5.2);
    EXPECT_TRUE(near(angle(), 0.0f) || near(angle(), 360.0f)) << angle();
}

TEST_F(Door, IgnoresAnythingButThePlayer) {
    walkIn(*dog);
    runUntil(world().time() + 1.0);
    EXPECT_TRUE(solid->enabled());
    EXPECT_FALSE(world().tweens().running(*door, engine::TweenProperty::LocalRotation));
    EXPECT_TRUE(near(angle(), 0.0f)) << angle();
}

TEST_F(Door, ASecondEntryDoesNotPutOffTheFirstClosing) {
    walkIn(*player);
    frames(1);
    const double first = world().time();
    player->setPosition(kAway);
    runUntil(first + 1.0);
    walkIn(*player);
    frames(1);
    const double second = world().time();
    player->setPosition(kAway);
    EXPECT_FALSE(solid->enabled());
    runUntil(first + 2.0);
    EXPECT_TRUE(solid->enabled()); // the first sequence closes on time
    runUntil(first + 3.0);
    EXPECT_TRUE(near(angle(), 0.0f) || near(angle(), 360.0f)) << angle();
    runUntil(second + 2.0);
    EXPECT_TRUE(solid->enabled()); // and the second sends it closed once more
    EXPECT_TRUE(world().tweens().running(*door, engine::TweenProperty::LocalRotation) || near(angle(), 0.0f));
    runUntil(second + 3.0);
    EXPECT_TRUE(near(angle(), 0.0f) || near(angle(), 360.0f)) << angle();
}

// The food and the car, stepped one physics step at a time.
class Buttons : public fixture::AppRun {
protected:
    void SetUp() override {
        AppRun::SetUp();
        world().addScene("GamePlay", [this](engine::Scene& scene) {
            pickUp = &scene.createRoot("PickUpBtn");
            pickUp->add<engine::Image>().setEnabled(false);
            pickUp->add<engine::Button>().setEnabled(false);
            pickUp->setActive(false);
            getIn = &scene.createRoot("EnterInBtn");
            getIn->add<engine::Button>();
            getIn->setActive(false);
            addTriggerVolume(scene, "Food").add<game::FoodPickTrigger>().pickUpBTN = pickUp;
            SceneObject& car = addTriggerVolume(scene, "Car");
            car.setPosition(Vec3{20.0f, 0.0f, 0.0f});
            car.add<game::CarTrigger>().enterinBtn = getIn;
            player = &addBody(scene, "Player", "Player", 2);
            dog = &addBody(scene, "Dog", "Untagged");
            cat = &addBody(scene, "Cat", "Untagged");
        });
        ASSERT_TRUE(world().loadSceneNow(0));
    }
    void step() { world().physics().step(static_cast<float>(engine::World::kPhysicsStep)); }
    bool pickUpShown() const { return pickUp->activeSelf() && pickUp->get<engine::Button>()->pressable(); }
    bool pickUpHidden() const {
        return !pickUp->activeSelf() && !pickUp->get<engine::Button>()->enabled() &&
               !pickUp->get<engine::Image>()->enabled();
    }

    SceneObject* pickUp = nullptr;
    SceneObject* getIn = nullptr;
    SceneObject *player = nullptr, *dog = nullptr, *cat = nullptr;
};

TEST_F(Buttons, PickUpShowsForAnyColliderAndAnyLeaveHidesItForOneStep) {
    // Each move is followed by two physics steps: an entry reports its first stay in the second.
    struct Move {
        const char* what;
        SceneObject* who;
        bool in;
        bool shownAfterFirst, shownAfterSecond;
    };
    const Move moves[] = {
        {"the dog walks in", dog, true, false, true},
        {"the player joins", player, true, true, true},
        {"the dog leaves while the player stays", dog, false, false, true},
        {"the cat walks in", cat, true, true, true},
        {"the player and its two colliders leave", player, false, false, true},
        {"the cat leaves", cat, false, false, false},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        m.who->setPosition(m.in ? Vec3{0.0f} : kAway);
        for (const bool shown : {m.shownAfterFirst, m.shownAfterSecond}) {
            step();
            if (shown)
                EXPECT_TRUE(pickUpShown());
            else
                EXPECT_TRUE(pickUpHidden());
        }
    }
}

TEST_F(Buttons, GetInShowsForThePlayerOnlyAndAnyLeaveHidesItForOneStep) {
    const Vec3 atCar{20.0f, 0.0f, 0.0f};
    struct Move {
        const char* what;
        SceneObject* who;
        bool in;
        bool shownAfterFirst, shownAfterSecond;
    };
    const Move moves[] = {
        {"the dog walks in", dog, true, false, false},
        {"the player and its two colliders join", player, true, false, true},
        {"the dog leaves while the player stays", dog, false, false, true},
        {"the dog walks in again", dog, true, true, true},
        {"the player leaves", player, false, false, false},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        m.who->setPosition(m.in ? atCar : kAway);
        for (const bool shown : {m.shownAfterFirst, m.shownAfterSecond}) {
            step();
            EXPECT_EQ(getIn->activeSelf(), shown);
        }
    }
}

} // namespace
