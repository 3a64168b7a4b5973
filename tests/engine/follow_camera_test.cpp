// The follow camera and its spring arm: casts through the solids, a camera that never sits behind a
// wall and fades what still hides the body, a view that steering never turns, and placement behind
// the body facing what comes next; also the outfit shown in the target's place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/media/animator.h"
#include "engine/media/model_component.h"
#include "engine/motion/character_controller.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/shown_camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

TEST(Casts, TheFirstSolidOnTheWayStopsIt) {
    struct Row {
        const char* name;
        void (*build)(SceneObject& o);
        Vec3 from, to;
        float radius;
        float fraction; // where it stops; 1 when nothing is in the way
    };
    auto box = [](SceneObject& o) { o.add<engine::BoxCollider>().size = {1, 4, 4}; };
    const Row rows[] = {
        {"a box across the way", box, {-5, 0, 0}, {5, 0, 0}, 0.0f, 0.45f},
        {"a thick cast stops sooner", box, {-5, 0, 0}, {5, 0, 0}, 0.5f, 0.4f},
        {"a box it starts inside does not count", box, {0, 0, 0}, {5, 0, 0}, 0.0f, 1.0f},
        {"a box beside the way", box, {-5, 3, 0}, {5, 3, 0}, 0.0f, 1.0f},
        {"a turned box",
         [](SceneObject& o) {
             o.setLocalEulerAngles({0, 45, 0});
             o.add<engine::BoxCollider>().size = {1, 4, 1};
         },
         {-5, 0, 0},
         {5, 0, 0},
         0.0f,
         (5.0f - std::sqrt(2.0f) * 0.5f) / 10.0f},
        {"a sphere",
         [](SceneObject& o) { o.add<engine::SphereCollider>().radius = 1.0f; },
         {0, 0, -5},
         {0, 0, 5},
         0.0f,
         0.4f},
        {"an upright capsule, by its side",
         [](SceneObject& o) {
             auto& c = o.add<engine::CapsuleCollider>();
             c.radius = 0.5f;
             c.height = 4.0f;
         },
         {-5, 1, 0},
         {5, 1, 0},
         0.0f,
         0.45f},
        {"an upright capsule, from above onto its cap",
         [](SceneObject& o) {
             auto& c = o.add<engine::CapsuleCollider>();
             c.radius = 0.5f;
             c.height = 4.0f;
         },
         {0, 7, 0},
         {0, -7, 0},
         0.0f,
         5.0f / 14.0f},
        {"a trigger never stops it",
         [](SceneObject& o) {
             auto& c = o.add<engine::BoxCollider>();
             c.size = {1, 4, 4};
             c.isTrigger = true;
         },
         {-5, 0, 0},
         {5, 0, 0},
         0.0f,
         1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine::World world;
        world.addScene("S", [&](engine::Scene& scene) { row.build(scene.createRoot("Solid")); });
        ASSERT_TRUE(world.loadSceneNow(0));
        const auto hit = world.physics().cast(row.from, row.to, row.radius, nullptr);
        EXPECT_NEAR(hit.fraction, row.fraction, 1e-4f);
        EXPECT_EQ(hit.collider != nullptr, row.fraction < 1.0f);
        std::vector<engine::Collider*> all;
        world.physics().castAll(row.from, row.to, row.radius, nullptr, all);
        EXPECT_EQ(all.size(), row.fraction < 1.0f ? 1u : 0u);
    }
}

// A walker on an open floor with a wall behind it, its camera, and a stick.
struct Street {
    engine::World world;
    SceneObject* body = nullptr;
    SceneObject* wall = nullptr;
    SceneObject* goal = nullptr;
    engine::FollowCamera* camera = nullptr;
    engine::Joystick* stick = nullptr;
    Street() {
        world.addScene("Street", [&](engine::Scene& scene) {
            stick = &scene.createRoot("Panel").add<engine::Joystick>();
            camera = &scene.createRoot("Camera").add<engine::FollowCamera>();
            camera->distance = 4.0f;
            camera->height = 3.2f;
            body = &scene.createRoot("Body");
            auto& walker = body->add<engine::ThirdPersonController>();
            walker.joystick = stick;
            walker.camera = &camera->object();
            body->add<engine::CapsuleCollider>().center = {0, 0.9f, 0};
            wall = &scene.createRoot("Wall"); // 2 m behind the body, as it faces +z
            wall->setLocalPosition({0, 1.5f, -2.0f});
            wall->add<engine::BoxCollider>().size = {10, 3, 0.2f};
            wall->createChild("Paint");
            goal = &scene.createRoot("Goal");
            goal->setLocalPosition({6, 0, 0});
            camera->lookToward = goal;
        });
        EXPECT_TRUE(world.loadSceneNow(0));
        camera->setTarget(body);
        world.runFrame();
    }
    Vec3 head() const { return body->position() + Vec3(0, camera->lookHeight, 0); }
};

TEST(FollowCamera, PlacedBehindTheBodyFacingWhatComesNextInFrontOfTheWall) {
    Street s;
    EXPECT_NEAR(s.camera->heading(), 90.0f, 1e-3f); // towards the goal, along +x
    const Vec3 at = s.camera->object().position();
    EXPECT_LT(at.x, -1.0f);
    EXPECT_FALSE(s.world.physics().cast(s.head(), at, 0.0f, s.body).collider);

    // Facing the wall behind: the arm pulls in before it, and no later than the frame it must.
    s.camera->turn(90.0f, 0.0f);
    s.world.runFrame();
    const Vec3 pulled = s.camera->object().position();
    EXPECT_GT(pulled.z, -1.9f + 0.2f - 1e-3f);
    EXPECT_FALSE(s.world.physics().cast(s.head(), pulled, 0.0f, s.body).collider);
}

TEST(FollowCamera, SteeringNeverTurnsTheViewAndADragDoes) {
    Street s;
    const float heading = s.camera->heading();
    for (const glm::vec2 stick : {glm::vec2{1, 0}, glm::vec2{0, -1}, glm::vec2{-1, 1}}) {
        s.stick->set(stick); // each push shorter than the wait before the view turns to follow
        for (int i = 0; i < 45; ++i) s.world.runFrame();
        s.stick->release();
        for (int i = 0; i < 30; ++i) s.world.runFrame();
    }
    EXPECT_EQ(s.camera->heading(), heading);
    s.camera->drag({0.25f, 0.0f});
    EXPECT_NEAR(s.camera->heading(), heading + 0.25f * s.camera->dragDegrees, 1e-3f);
    const float pitch = s.camera->pitch();
    s.camera->drag({0.0f, 10.0f});
    EXPECT_EQ(s.camera->pitch(), s.camera->maxPitch);
    EXPECT_GT(s.camera->maxPitch, pitch);
}

// Walking forward a while, the view eases round behind the body; the body keeps its way meanwhile
// (the ease does not steer it, or the two would chase each other round in circles).
TEST(FollowCamera, AfterWalkingForwardAWhileItEasesBehindTheBody) {
    Street s;
    s.stick->set({0.5f, 1.0f}); // forward and to the right: within the camera's forward half
    for (int i = 0; i < 60; ++i) s.world.runFrame();
    EXPECT_EQ(s.camera->heading(), 90.0f) << "no easing before the delay";
    const float way = s.body->eulerAngles().y;
    EXPECT_NEAR(way, 90.0f + 26.57f, 1.0f);
    for (int i = 0; i < 300; ++i) s.world.runFrame();
    EXPECT_NEAR(s.body->eulerAngles().y, way, 0.5f);
    EXPECT_LT(std::abs(std::remainder(s.camera->heading() - way, 360.0f)), 5.0f);
    // Let go and push again: the stick means the view as it is now.
    s.stick->release();
    for (int i = 0; i < 30; ++i) s.world.runFrame();
    s.stick->set({0.0f, 1.0f});
    for (int i = 0; i < 30; ++i) s.world.runFrame();
    EXPECT_NEAR(std::remainder(s.body->eulerAngles().y - s.camera->heading(), 360.0f), 0.0f, 2.0f);
}

TEST(FollowCamera, FadesWhatStillHidesTheBodyOrCrowdsTheCameraAndRestoresItAfter) {
    Street s;
    s.world.noteFrameDrawn();
    // A low wall just behind the body: under the arm, but between the camera and the body's middle.
    SceneObject& low = s.world.currentScene()->createRoot("Low");
    low.setLocalPosition({-0.4f, 0.6f, 0.0f});
    low.add<engine::BoxCollider>().size = {0.1f, 1.2f, 6.0f};
    SceneObject& paint = low.createChild("Paint");
    for (int i = 0; i < 30; ++i) s.world.runFrame();
    EXPECT_LT(low.fade(), 0.5f);
    EXPECT_EQ(paint.fade(), low.fade());
    EXPECT_EQ(s.wall->fade(), 1.0f);
    low.setLocalPosition({-0.4f, 0.6f, 40.0f});
    for (int i = 0; i < 60; ++i) s.world.runFrame();
    EXPECT_EQ(low.fade(), 1.0f);
    EXPECT_EQ(paint.fade(), 1.0f);

    // Posts right beside the camera hide nothing but crowd the view: they fade too, also one whose
    // solid is switched off (an open door's leaf).
    SceneObject* posts[2] = {};
    for (int i = 0; i < 2; ++i) {
        posts[i] = &s.world.currentScene()->createRoot("Post");
        posts[i]->setLocalPosition(s.camera->object().position() + Vec3(0.0f, 0.0f, i ? -0.5f : 0.5f));
        posts[i]->add<engine::BoxCollider>().size = {0.2f, 4.0f, 0.2f};
    }
    posts[1]->get<engine::BoxCollider>()->setEnabled(false);
    for (int i = 0; i < 30; ++i) s.world.runFrame();
    EXPECT_LT(posts[0]->fade(), 0.5f);
    EXPECT_LT(posts[1]->fade(), 0.5f);
}

// Figures and vehicles carry no solid for the arm to meet: a model across the sight line fades all the
// same (a follower stepping between, a parked bus), but not one the body stands in (a floor, a shelter).
TEST(FollowCamera, FadesAModelInTheWayButNotOneAroundTheBody) {
    Street s;
    s.world.noteFrameDrawn();
    auto figure = std::make_shared<engine::ModelAsset>();
    figure->boundsMin = {-0.3f, 0.0f, -0.3f};
    figure->boundsMax = {0.3f, 1.8f, 0.3f};
    auto shelter = std::make_shared<engine::ModelAsset>();
    shelter->boundsMin = {-3.0f, 0.0f, -3.0f};
    shelter->boundsMax = {3.0f, 3.0f, 3.0f};
    auto model = [&](const char* name, std::shared_ptr<engine::ModelAsset> asset, Vec3 at) -> SceneObject& {
        SceneObject& o = s.world.currentScene()->createRoot(name);
        o.add<engine::Model>().asset = std::make_shared<const engine::ModelFile>(*asset);
        o.setLocalPosition(at);
        return o;
    };
    const Vec3 between = glm::mix(s.camera->object().position(), s.body->position(), 0.7f);
    SceneObject& follower = model("Follower", figure, {between.x, 0.0f, between.z});
    SceneObject& aside = model("Aside", figure, {0.0f, 0.0f, 5.0f});
    SceneObject& around = model("Shelter", shelter, s.body->position());
    for (int i = 0; i < 30; ++i) s.world.runFrame();
    EXPECT_LT(follower.fade(), 0.5f);
    EXPECT_EQ(aside.fade(), 1.0f);
    EXPECT_EQ(around.fade(), 1.0f);
    follower.setLocalPosition({0.0f, 0.0f, 5.0f}); // she walks on
    for (int i = 0; i < 60; ++i) s.world.runFrame();
    EXPECT_EQ(follower.fade(), 1.0f);

    // A body hidden behind what it faded (getting into the car it walked up behind) leaves it shown.
    follower.setLocalPosition({between.x, 0.0f, between.z});
    for (int i = 0; i < 30; ++i) s.world.runFrame();
    ASSERT_LT(follower.fade(), 0.5f);
    s.body->setActive(false);
    s.world.runFrame();
    EXPECT_EQ(follower.fade(), 1.0f);
}

// A tree's crown close beside the camera, out of the sight line but filling much of the view, fades
// nearly away; the same tree farther off, or a figure as close, does not.
TEST(FollowCamera, FadesAPropThatCrowdsTheView) {
    struct Case {
        const char* name;
        float aside; // metres to the camera's left, 2.5 m ahead of it
        bool figure;
        bool fades;
    } const cases[] = {
        {"beside the camera", 1.8f, false, true},
        {"farther off", 7.0f, false, false},
        {"a figure as close", 1.8f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Street s;
        s.world.noteFrameDrawn();
        auto tree = std::make_shared<engine::ModelAsset>();
        tree->boundsMin = {-1.2f, 0.0f, -1.1f};
        tree->boundsMax = {1.2f, 3.9f, 1.2f};
        SceneObject& o = s.world.currentScene()->createRoot("Tree");
        o.add<engine::Model>().asset = std::make_shared<const engine::ModelFile>(*tree);
        if (c.figure) o.add<engine::Animator>();
        const SceneObject& eye = s.camera->object();
        const Vec3 ahead = glm::normalize(Vec3(eye.forward().x, 0.0f, eye.forward().z));
        o.setLocalPosition(Vec3(eye.position().x, 0.0f, eye.position().z) + ahead * 2.5f -
                           glm::normalize(Vec3(eye.right().x, 0.0f, eye.right().z)) * c.aside);
        for (int i = 0; i < 40; ++i) s.world.runFrame();
        if (c.fades)
            EXPECT_LT(o.fade(), 0.2f);
        else
            EXPECT_EQ(o.fade(), 1.0f);
    }
}

// In a corner of two walls, the camera never stands in one nor nearer the head than `nearest`: the
// arm rises over a wall it can see over and swings round from one too tall; with the walls gone it
// comes back down to the player's pitch.
TEST(FollowCamera, InACornerItRisesOrSwingsToRoomAndNeverStandsInAWall) {
    struct Case {
        const char* name;
        float wallHeight;
        bool rises; // else it swings, to the open side
    } const cases[] = {{"walls it can look over", 2.6f, true}, {"walls too tall", 12.0f, false}};
    for (const Case& c : cases) {
        engine::World world;
        SceneObject* body = nullptr;
        engine::FollowCamera* camera = nullptr;
        std::vector<SceneObject*> walls;
        world.addScene("Corner", [&](engine::Scene& scene) {
            camera = &scene.createRoot("Camera").add<engine::FollowCamera>();
            camera->distance = 4.5f;
            camera->height = 3.4f;
            body = &scene.createRoot("Body");
            body->add<engine::ThirdPersonController>();
            body->add<engine::CapsuleCollider>().center = {0, 0.9f, 0};
            for (const Vec3 at : {Vec3{0, 0, -0.7f}, Vec3{-0.7f, 0, 0}}) {
                SceneObject& wall = scene.createRoot("Wall");
                wall.setLocalPosition(at + Vec3(0, c.wallHeight * 0.5f, 0));
                wall.add<engine::BoxCollider>().size =
                    at.x == 0 ? Vec3{12, c.wallHeight, 0.2f} : Vec3{0.2f, c.wallHeight, 12};
                walls.push_back(&wall);
            }
        });
        ASSERT_TRUE(world.loadSceneNow(0));
        camera->setTarget(body);
        world.runFrame();
        const Vec3 head = body->position() + Vec3(0, camera->lookHeight, 0);
        std::vector<engine::Collider*> touching;
        for (const float heading : {0.0f, 45.0f, 90.0f}) { // the back wall, the corner, the side wall
            SCOPED_TRACE(std::string(c.name) + ", heading " + std::to_string(heading));
            camera->turn(heading - camera->heading(), 0.0f);
            for (int i = 0; i < 180; ++i) {
                world.runFrame();
                const Vec3 at = camera->object().position();
                ASSERT_GE(glm::distance(at, head), camera->nearest - 1e-3f) << "frame " << i;
                touching.clear();
                world.physics().solidsNear(at, 0.1f, body, touching);
                ASSERT_TRUE(touching.empty()) << "in a wall at frame " << i;
            }
            const Vec3 at = camera->object().position();
            EXPECT_GT(glm::distance(at, head), 2.5f) << "room found";
            EXPECT_FALSE(world.physics().cast(head, at, 0.0f, body).collider);
            if (c.rises) {
                EXPECT_GT(camera->shownPitch(), camera->pitch() + 5.0f) << "risen";
                EXPECT_NEAR(std::remainder(camera->heading() - heading, 360.0f), 0.0f, 1e-3f) << "kept";
            } else {
                EXPECT_GT(at.x, -0.5f);
                EXPECT_GT(at.z, -0.5f);
            }
        }
        for (SceneObject* wall : walls) wall->setActive(false);
        for (int i = 0; i < 180; ++i) world.runFrame();
        EXPECT_EQ(camera->shownPitch(), camera->pitch()) << "back down once there is room";
    }
}

// Walking through a door in a wall with the view turned aside, the camera swings round to trail the
// walk before the doorway, so that the arm passes through the door: it is never pulled in against
// the wall beside it, never stands in it and never jumps in height.
TEST(FollowCamera, WalkingThroughADoorTheArmTrailsThroughIt) {
    for (const float turn : {-40.0f, -20.0f, 25.0f}) {
        SCOPED_TRACE(turn);
        engine::World world;
        SceneObject* body = nullptr;
        engine::FollowCamera* camera = nullptr;
        engine::Joystick* stick = nullptr;
        world.addScene("Door", [&](engine::Scene& scene) {
            stick = &scene.createRoot("Panel").add<engine::Joystick>();
            camera = &scene.createRoot("Camera").add<engine::FollowCamera>();
            camera->distance = 4.5f;
            camera->height = 3.4f;
            body = &scene.createRoot("Body");
            body->setLocalPosition({0, 0, 3});
            auto& walker = body->add<engine::ThirdPersonController>();
            walker.joystick = stick;
            walker.camera = &camera->object();
            body->add<engine::CapsuleCollider>().center = {0, 0.9f, 0};
            for (const float side : {-1.0f, 1.0f}) { // a wall along x with a door 1.6 m wide
                SceneObject& wall = scene.createRoot("Wall");
                wall.setLocalPosition({side * 5.8f, 1.5f, 0});
                wall.add<engine::BoxCollider>().size = {10, 3, 0.3f};
            }
            camera->lookToward = &scene.createRoot("Goal");
            camera->lookToward->setLocalPosition({0, 0, -10});
        });
        ASSERT_TRUE(world.loadSceneNow(0));
        camera->setTarget(body);
        world.runFrame();
        camera->turn(turn, 0.0f);
        for (int i = 0; i < 70; ++i) world.runFrame(); // the player's view holds a while
        const auto& walker = *body->get<engine::ThirdPersonController>();
        std::vector<engine::Collider*> touching;
        float pitch = camera->shownPitch();
        for (int i = 0; i < 150; ++i) {
            stick->set(walker.stickToward({0, 0, -10}));
            world.runFrame();
            const Vec3 at = camera->object().position();
            ASSERT_GT(glm::distance(at, body->position() + Vec3(0, camera->lookHeight, 0)), 3.0f)
                << "frame " << i;
            touching.clear();
            world.physics().solidsNear(at, 0.1f, body, touching);
            ASSERT_TRUE(touching.empty()) << "in the wall at frame " << i;
            ASSERT_LT(std::abs(camera->shownPitch() - pitch), 3.0f) << "a jump at frame " << i;
            pitch = camera->shownPitch();
        }
        EXPECT_LT(body->position().z, -2.0f) << "through the door";
        EXPECT_LT(std::abs(std::remainder(camera->heading() - 180.0f, 360.0f)), 15.0f) << "trailing the walk";
    }
}

// Walking back towards the camera, the view turns round to follow after a short while; the body
// keeps its way meanwhile, as the stick still means the view it was pushed in.
TEST(FollowCamera, WalkingTowardsTheViewItTurnsToFollowAfterAShortWhile) {
    Street s;
    s.wall->setActive(false);
    const float heading = s.camera->heading();
    s.stick->set({0.0f, -1.0f});
    for (int i = 0; i < 50; ++i) s.world.runFrame();
    EXPECT_EQ(s.camera->heading(), heading) << "no turn before the delay";
    const float way = s.body->eulerAngles().y;
    EXPECT_NEAR(std::abs(std::remainder(way - heading, 360.0f)), 180.0f, 2.0f);
    for (int i = 0; i < 300; ++i) s.world.runFrame();
    EXPECT_NEAR(std::remainder(s.body->eulerAngles().y - way, 360.0f), 0.0f, 1.0f);
    EXPECT_LT(std::abs(std::remainder(s.camera->heading() - way, 360.0f)), 10.0f) << "now behind";
    EXPECT_GE(glm::distance(s.camera->object().position(), s.head()), s.camera->nearest - 1e-3f);
}

// On every shape of view the horizon stays in the top quarter while walking: on an upright phone
// the camera looks down further.
TEST(FollowCamera, OnEveryShapeOfViewTheSkyTakesAtMostAQuarter) {
    for (const glm::vec2 view : {glm::vec2{1280, 720}, glm::vec2{844, 390}, glm::vec2{390, 844}}) {
        SCOPED_TRACE(std::to_string(view.x) + "x" + std::to_string(view.y));
        Street s;
        s.wall->setActive(false);
        s.world.setViewSize(view.x, view.y);
        s.camera->snap();
        s.camera->drag({0.0f, -1.0f}); // the player tries to look up
        s.stick->set({0.3f, 1.0f});
        for (int i = 0; i < 120; ++i) {
            s.world.runFrame();
            const SceneObject& eye = s.camera->object();
            Vec3 ahead = eye.forward();
            ahead.y = 0.0f;
            const auto horizon = engine::viewPoint(eye, eye.position() + glm::normalize(ahead) * 1e4f, view);
            ASSERT_TRUE(horizon);
            ASSERT_LE(horizon->y / view.y, 0.25f) << "frame " << i;
        }
    }
}

// A prop close in front of the placement (a lamp post) would stand across the whole view: the start
// framing turns a little aside from it.
TEST(FollowCamera, TheStartFramingTurnsAsideFromAPostCloseInFront) {
    Street s;
    s.wall->setActive(false);
    auto post = std::make_shared<engine::ModelAsset>();
    post->boundsMin = {-0.1f, 0.0f, -0.1f};
    post->boundsMax = {0.1f, 5.0f, 0.1f};
    const Vec3 camera = s.camera->object().position();
    SceneObject& lamp = s.world.currentScene()->createRoot("Lamp");
    lamp.add<engine::Model>().asset = std::make_shared<const engine::ModelFile>(*post);
    lamp.setLocalPosition({camera.x + 1.0f, 0.0f, camera.z + 1.0f}); // ahead, to the left
    s.camera->snap();
    s.world.runFrame();
    EXPECT_NE(s.camera->heading(), 90.0f);
    EXPECT_LE(std::abs(s.camera->heading() - 90.0f), 40.0f);
    for (float y = 0.0f; y <= 5.0f; y += 0.25f) {
        const auto at = engine::viewPoint(s.camera->object(), lamp.position() + Vec3(0, y, 0), {1280, 720});
        EXPECT_TRUE(!at || at->x < 0.1f * 1280 || at->x > 0.9f * 1280 || at->y < 0 || at->y > 720)
            << "out of the way at " << y;
    }
}

// Headless nothing fades, and the camera stands where it would in drawn frames.
TEST(FollowCamera, ItStandsInTheSamePlaceWhetherFramesAreDrawnOrNot) {
    Street drawn, headless;
    drawn.world.noteFrameDrawn();
    for (const glm::vec2 stick : {glm::vec2{0, 1}, glm::vec2{1, -1}, glm::vec2{-1, 0}}) {
        drawn.stick->set(stick);
        headless.stick->set(stick);
        for (int i = 0; i < 90; ++i) {
            drawn.world.runFrame();
            headless.world.runFrame();
            ASSERT_EQ(drawn.camera->object().position(), headless.camera->object().position()) << i;
        }
    }
}

TEST(FollowCamera, TrailsTheOutfitShownInTheTargetsPlace) {
    engine::World world;
    SceneObject* outfits[2] = {};
    engine::FollowCamera* camera = nullptr;
    world.addScene("Street", [&](engine::Scene& scene) {
        SceneObject& body = scene.createRoot("Body");
        for (int i = 0; i < 2; ++i) {
            outfits[i] = &body.createChild("Outfit" + std::to_string(i));
            outfits[i]->add<engine::ThirdPersonController>();
        }
        outfits[1]->setActive(false);
        outfits[1]->setLocalPosition({20, 0, 0});
        camera = &scene.createRoot("Camera").add<engine::FollowCamera>();
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    camera->setTarget(outfits[0]);
    world.runFrame();
    const Vec3 behind = camera->object().position();
    EXPECT_NEAR(behind.x, 0.0f, 1e-4f);
    EXPECT_LT(behind.z, 0.0f);
    EXPECT_GT(behind.y, 0.0f);

    outfits[0]->setActive(false); // the change of clothes
    outfits[1]->setActive(true);
    world.runFrame();
    EXPECT_EQ(camera->target(), outfits[0]);
    EXPECT_EQ(camera->followed(), outfits[1]);
    EXPECT_NEAR(camera->object().position().x, 20.0f, 1e-4f);
}

} // namespace
