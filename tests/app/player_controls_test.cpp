// The players' controls and the geometry they rely on, without a window: which button a press
// reaches, the joystick under a drag and under the direction keys, the action key's button, the shape meshes'
// extents and the left-handed projection.
#include <gtest/gtest.h>

#include "app/player/render/camera_select.h"
#include "app/player/render/meshes.h"
#include "app/player/render/view.h"
#include "app/player/ui/ad_screen.h"
#include "app/player/ui/draw_list.h"
#include "app/player/ui/font.h"
#include "app/player/ui/overlay.h"
#include "engine/ads/networks.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/media/camera.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/shown_camera.h"
#include "engine/motion/vehicle.h"
#include "engine/ui/screen_pin.h"
#include "engine/ui/ui.h"
#include "tests/fixtures/game_font.h"

namespace {

using player::InputState;

// ---- buttons, sticks and keys ------------------------------------------------------------------------

// A canvas with buttons and a touch panel, put on a draw list the way the players draw it, with no
// window behind it.
class Controls : public ::testing::Test {
protected:
    // The canvas measures from its middle with y up, the screen from its top left corner with y
    // down. On the 1280 by 720 view of frame(), Back therefore covers x 440 to 840 and y 260 to
    // 460, Front x 640 to 840 and y 310 to 410, and Cover x 440 to 640 over Back's full height.
    // The press points in the tests follow from these numbers, so moving or resizing an object
    // here changes what they hit.
    void SetUp() override {
        world.addScene("Fixture", [this](engine::Scene& s) {
            auto& canvas = s.createRoot("Canvas");
            canvas.add<engine::Canvas>();
            // Later children are drawn over earlier ones, so Back has to be made before Front and
            // Cover.
            back = &button(canvas, "Back", {0, 0}, {400, 200});
            front = &button(canvas, "Front", {100, 0}, {200, 100}); // over the right half of Back
            lone = &button(canvas, "Lone", {-500, 300}, {100, 50});
            cover = &canvas.createChild("Cover"); // a panel over the left half of Back
            auto& coverRect = cover->add<engine::RectTransform>();
            coverRect.position = {-100, 0};
            coverRect.size = {200, 200};
            cover->add<engine::Image>().colour = {0, 0, 0, 0.5f};
            cover->setActive(false);
            auto& panel = canvas.createChild("Walk");
            auto& rt = panel.add<engine::RectTransform>();
            // With the anchor in the bottom left corner the position is measured from there, so
            // the panel's middle is at screen (200, 720 - 200) = (200, 520).
            rt.setAnchor({0, 0});
            rt.position = {200, 200};
            rt.size = {200, 200};
            stick = &panel.add<engine::Joystick>();
        });
        // The builder above fills the pointers as the scene loads. A fatal failure in SetUp keeps
        // the test body from running, so no test reads them while they are null.
        ASSERT_TRUE(world.loadSceneNow(0));
    }

    // Makes a button with an image whose click adds its name to pressed. The callback keeps the
    // pointer it is given, so name must outlive the button, as a string literal does.
    engine::Button& button(engine::SceneObject& canvas, const char* name, glm::vec2 at, glm::vec2 size) {
        auto& o = canvas.createChild(name);
        auto& rt = o.add<engine::RectTransform>();
        rt.position = at;
        rt.size = size;
        o.add<engine::Image>();
        auto& b = o.add<engine::Button>();
        // One listener is pushed empty and its call filled in place, so one click adds one name.
        b.onClick.push_back({});
        b.onClick.back().call = [this, name] { pressed.push_back(name); };
        return b;
    }

    // A frame of the world and one of the UI, then the input between frames.
    void frame(InputState input = {}) {
        // The order matters: the world updates, the UI is drawn from the updated scene, and then
        // the input is applied to what was just drawn. A press thus calls its button before
        // frame() returns, and a change made between two frames is on screen when the next input
        // is handled.
        world.runFrame();
        list.clear();
        overlay.draw(world, {1280, 720}, list);
        overlay.handle(input, false);
    }
    // A press is a frame that is both down and pressed. The frames that go on holding it set
    // pointerDown alone, and letting go is a frame with pointerReleased.
    static InputState pressAt(glm::vec2 p) {
        InputState in;
        in.pointer = p;
        in.pointerDown = in.pointerPressed = true;
        return in;
    }

    engine::World world;
    player::DrawList list{fixture::gameFont()};
    player::Overlay overlay;
    // Set by SetUp and owned by the world's scene. An object switched off keeps its pointer
    // usable, which the tests need to switch it on again.
    engine::Button* back = nullptr;
    engine::Button* front = nullptr;
    engine::Button* lone = nullptr;
    engine::SceneObject* cover = nullptr;
    engine::Joystick* stick = nullptr;
    // Names in click order. frame() does not empty it, so a test with several presses clears it or
    // expects all the names together.
    std::vector<std::string> pressed;
};

// An active Front keeps a press from Back even when its own button or image is off; making the
// whole object inactive lets the press through.
TEST_F(Controls, APressReachesAPressableButtonOnlyWhenNothingIsDrawnOverIt) {
    frame();
    struct Case {
        const char* name;
        std::function<void()> change;
        glm::vec2 at;
        std::vector<std::string> expected;
    };
    // Point (740, 360) lies in both Front and Back, (520, 360) in Back alone, and (560, 360) in
    // the part of Back that Cover can hide. (680, 300) is right of Cover's edge at 640 and above
    // Front's top at 310, so Back is open to a press there even with Cover on.
    const Case cases[] = {
        {"the front one where both are", [] {}, {740, 360}, {"Front"}},
        {"the back one beside the front one", [] {}, {520, 360}, {"Back"}},
        {"nothing on empty screen", [] {}, {1200, 700}, {}},
        {"not through the front one when its button is off",
         [this] { front->setEnabled(false); },
         {740, 360},
         {}},
        {"nor when its image is off",
         [this] { front->object().get<engine::Image>()->setEnabled(false); },
         {740, 360},
         {}},
        {"through it when its object is inactive",
         [this] { front->object().setActive(false); },
         {740, 360},
         {"Back"}},
        {"not through a panel", [this] { cover->setActive(true); }, {560, 360}, {}},
        {"beside the panel", [this] { cover->setActive(true); }, {680, 300}, {"Back"}},
    };
    for (const auto& c : cases) {
        // Every case starts from the same state, so the order of the table does not matter.
        front->setEnabled(true);
        front->object().get<engine::Image>()->setEnabled(true);
        front->object().setActive(true);
        cover->setActive(false);
        c.change();
        // This frame draws the change and also ends the hold left by the case before, so the next
        // input is a new press on the changed screen.
        frame();
        pressed.clear();
        frame(pressAt(c.at));
        EXPECT_EQ(pressed, c.expected) << c.name;
    }
}

TEST_F(Controls, TheStickFollowsADragAndTheKeysAndOnlyWhileItsPanelIsLive) {
    frame();
    // The panel's rect is 200 px square around (200, 520) on screen.
    frame(pressAt({200, 520}));
    // The stick took the pointer in the frame before, so pointerDown alone carries the drag on.
    // Full travel is half the panel, 100 px: x 300 is 100 px from the middle and gives 1, y 470 is
    // 50 px up and gives 0.5.
    InputState drag;
    drag.pointerDown = true;
    drag.pointer = {300, 520};
    frame(drag);
    EXPECT_NEAR(stick->value().x, 1.0f, 1e-4f);
    drag.pointer = {200, 470};
    frame(drag);
    EXPECT_NEAR(stick->value().y, 0.5f, 1e-4f) << "up the screen is forward";
    InputState up;
    up.pointerReleased = true;
    frame(up);
    EXPECT_EQ(stick->value(), glm::vec2(0.0f));

    InputState keys;
    // Both axes at full would have a length of 1.41. The stick brings that back to 1, so a
    // diagonal is no stronger than a straight push.
    keys.keyStick = {-1, 1};
    frame(keys);
    EXPECT_NEAR(glm::length(stick->value()), 1.0f, 1e-4f);
    EXPECT_LT(stick->value().x, 0.0f);
    frame();
    EXPECT_EQ(stick->value(), glm::vec2(0.0f)) << "keys let go";

    // The joystick sits on the panel object, so this switches the panel itself off. The keys are
    // held in the next frame, yet the value has to stay zero.
    stick->object().setActive(false);
    frame(keys);
    EXPECT_EQ(stick->value(), glm::vec2(0.0f));
}

// A drag that starts on free screen turns the view; one that starts on a stick or a button does not.
TEST_F(Controls, ADragFromFreeScreenIsALookDragAndNothingElse) {
    struct Case {
        const char* name;
        glm::vec2 from;
        glm::vec2 expected; // over the two frames after the press, 30 px right and 10 px down each
    };
    const Case cases[] = {
        {"free screen", {1100, 650}, {60, 20}},
        {"the stick", {200, 520}, {0, 0}},
        {"a button", {520, 360}, {0, 0}},
    };
    for (const Case& c : cases) {
        frame();
        frame(pressAt(c.from));
        // The press only sets where the drag starts, so its own frame has no movement.
        EXPECT_EQ(overlay.lookDrag(), glm::vec2(0.0f)) << c.name;
        // lookDrag() is the movement of one frame, not the distance from the press: two steps of
        // (30, 10) add up to (60, 20), where two running distances would add up to (90, 30).
        glm::vec2 total{0.0f};
        InputState drag;
        drag.pointerDown = true;
        for (int i = 1; i <= 2; ++i) {
            drag.pointer = c.from + glm::vec2(30, 10) * static_cast<float>(i);
            frame(drag);
            total += overlay.lookDrag();
        }
        // The positions are small whole numbers, which floats hold exactly, so no tolerance is
        // needed.
        EXPECT_EQ(total, c.expected) << c.name;
        InputState up;
        up.pointerReleased = true;
        frame(up);
        // The pointer moves 50 px with nothing held. If the old drag outlived its release, the
        // next frame would report that jump.
        drag.pointer += glm::vec2(50, 0);
        frame(drag); // held again without a press: no drag
        EXPECT_EQ(overlay.lookDrag(), glm::vec2(0.0f)) << c.name;
        // Lets go once more, so that the next case does not begin with the pointer down.
        frame(up);
    }
}

// Finger 7 holds the stick and finger 9 lands on Front while 7 is still moving. From y 520 to 420
// finger 7 covers the full 100 px of travel, which gives 1.
TEST_F(Controls, OneFingerHoldsTheStickWhileAnotherPressesAButton) {
    frame();
    InputState in;
    in.touches[0] = {7, {200, 520}, true, false};
    in.touchCount = 1;
    frame(in);
    in.touches[0] = {7, {200, 420}, false, false}; // a full push forward
    in.touches[1] = {9, {740, 360}, true, false};  // the other thumb on Front
    in.touchCount = 2;
    frame(in);
    EXPECT_NEAR(stick->value().y, 1.0f, 1e-4f);
    EXPECT_EQ(pressed, std::vector<std::string>{"Front"});
    // Finger 7 lifts while 9 stays down, so the stick must go back to zero although a touch
    // remains. touchCount stays at 2 because a lifted finger is still reported in the frame of its
    // release.
    in.touches[0].released = true;
    in.touches[1].pressed = false;
    frame(in);
    EXPECT_EQ(stick->value(), glm::vec2(0.0f));
}

// The key has no position, so the choice rests on which buttons earlier frames showed. That is why
// each change gets a frame of its own before the key is pressed.
TEST_F(Controls, TheActionKeyPressesTheButtonThatCameLast) {
    InputState action;
    action.actionPressed = true;
    frame();
    frame(action);
    EXPECT_TRUE(pressed.empty()) << "three buttons came at once: none is the action";
    // Lone has to be away for one drawn frame and back in the next. Switched off and on with no
    // frame between, it would show no change on screen.
    lone->object().setActive(false);
    frame();
    lone->object().setActive(true);
    frame();
    frame(action);
    EXPECT_EQ(pressed, std::vector<std::string>{"Lone"});
    back->object().setActive(false);
    front->object().setActive(false);
    // Emptied so that the click from the step before does not count here.
    pressed.clear();
    frame();
    frame(action);
    EXPECT_EQ(pressed, std::vector<std::string>{"Lone"}) << "the only one on screen";
}

TEST_F(Controls, AFullScreenAdTakesEveryPressUntilItsCloseButton) {
    player::AdScreen ads;
    ads.takeOver(world);
    // A count rather than a flag, so that an end reported twice fails the check for exactly 1.
    int ended = 0;
    world.adNetworks().showFullScreen("admob", "interstitial", "test-unit",
                                      [&](engine::FullScreenEnd) { ++ended; });
    // Works like frame(), with the ad drawn after the game's UI and so on top of it. The ad
    // handles the input first, and its answer goes to the overlay as the argument that frame()
    // leaves false; this is how a press on the ad is kept from the buttons below.
    auto adFrame = [&](const InputState& input) {
        world.runFrame();
        list.clear();
        overlay.draw(world, {1280, 720}, list);
        ads.draw(world, {1280, 720}, list);
        overlay.handle(input, ads.handle(world, input));
    };
    adFrame({});
    adFrame(pressAt({740, 360}));
    EXPECT_TRUE(pressed.empty()) << "the game's button is under the ad";
    for (int i = 0; i < 120; ++i) adFrame({});
    EXPECT_TRUE(world.adNetworks().fullScreenOnScreen()) << "nobody closed it";
    // The button's place is asked for after the ad has been drawn, and the press takes the same
    // path as a press anywhere else.
    adFrame(pressAt(ads.closeButton().centre()));
    // Two frames without input let the close take effect and end the hold, so the press that
    // follows is a new one.
    for (int i = 0; i < 2; ++i) adFrame({});
    EXPECT_FALSE(world.adNetworks().fullScreenOnScreen());
    EXPECT_EQ(ended, 1);
    adFrame(pressAt({740, 360}));
    // One name in all: neither the first press nor the one on the close button reached the game.
    EXPECT_EQ(pressed, std::vector<std::string>{"Front"});
}

// Words for the device in hand: on a touch screen nothing drawn names a key; on the desktop the full
// screen ad names its key and the action button wears its key's name. No ad shows its placement.
TEST_F(Controls, TheWordsOnScreenSuitTheDeviceAndAdsReadAsAds) {
    player::AdScreen ads;
    ads.takeOver(world);
    world.adNetworks().showFullScreen("admob", "interstitial", "ca-app-pub-test-unit",
                                      [](engine::FullScreenEnd) {});
    lone->object().setActive(false); // one button to act on: the one that came last
    frame();
    lone->object().setActive(true);
    frame();
    for (const bool touch : {true, false}) {
        SCOPED_TRACE(touch ? "touch" : "desktop");
        std::vector<std::string> texts;
        list.clear();
        list.shownTexts = &texts;
        overlay.setTouchScreen(touch);
        ads.setTouchScreen(touch);
        world.runFrame();
        overlay.draw(world, {1280, 720}, list);
        ads.draw(world, {1280, 720}, list);
        list.shownTexts = nullptr;
        auto shows = [&](const std::string& word) {
            for (const std::string& t : texts)
                if (t.find(word) != std::string::npos) return true;
            return false;
        };
        EXPECT_TRUE(shows("Ad") && shows("Test ad"));
        EXPECT_FALSE(shows("ca-app-pub")) << "a placement shows";
        EXPECT_EQ(shows("Escape"), !touch);
        EXPECT_EQ(shows("Space"), !touch);
    }
}

// ---- cameras -------------------------------------------------------------------------------------

TEST(ViewCameras, TheCarCameraBeatsTheCutSceneCameraWhichBeatsTheFollowCamera) {
    engine::World world;
    engine::SceneObject *follow = nullptr, *cut = nullptr, *car = nullptr;
    world.addScene("Cameras", [&](engine::Scene& s) {
        follow = &s.createRoot("ThirdPersonCamera");
        follow->add<engine::Camera>();
        follow->add<engine::FollowCamera>();
        cut = &s.createRoot("MainCamera");
        // This lens and position let the checks below tell that the view was read from this
        // object.
        cut->add<engine::Camera>().fieldOfView = 40.0f;
        cut->setLocalPosition({3, 4, 5});
        auto& body = s.createRoot("Car");
        car = &s.createRoot("CarCamera"); // no lens of its own: the default one
        // The controller names the object to look from, and that object needs no Camera to be
        // chosen.
        body.add<engine::VehicleController>().camera = car;
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    struct Case {
        bool follow, cut, car;
        engine::SceneObject* expected;
    };
    // Each row says whether the follow, cut-scene and car cameras are active, then which one wins.
    // The third row pits the car against the follow camera alone; in the last nothing is active,
    // so there is neither a chosen object nor a view.
    const Case cases[] = {
        {true, true, true, car},      {true, true, false, cut},       {true, false, true, car},
        {true, false, false, follow}, {false, false, false, nullptr},
    };
    for (const auto& c : cases) {
        follow->setActive(c.follow);
        cut->setActive(c.cut);
        car->setActive(c.car);
        // Starts at null for each row, so the object chosen in the row before cannot pass for this
        // one's.
        const engine::SceneObject* chosen = nullptr;
        const auto view = player::activeCamera(world, &chosen);
        EXPECT_EQ(chosen, c.expected) << c.follow << c.cut << c.car;
        EXPECT_EQ(view.has_value(), c.expected != nullptr);
        if (c.expected == cut) {
            EXPECT_EQ(view->position, engine::Vec3(3, 4, 5));
            EXPECT_EQ(view->lens.fieldOfView, 40.0f);
        }
    }
}

// ---- geometry ------------------------------------------------------------------------------------

TEST(ViewGeometry, EachShapeSpansItsSize) {
    struct Case {
        engine::ShapeKind kind;
        engine::Vec3 size;
        engine::Vec3 extent;
    };
    // A capsule of size {2, 1, 2} asks for a height of 1, but its two round ends of radius 1
    // already take 2, so it spans {2, 2, 2}. A plane is flat, so the 1 in its size's y has no
    // effect and its extent there is 0.
    const Case cases[] = {
        {engine::ShapeKind::Box, {2, 3, 4}, {2, 3, 4}},
        {engine::ShapeKind::Sphere, {1, 1, 1}, {1, 1, 1}},
        {engine::ShapeKind::Capsule, {1, 3, 1}, {1, 3, 1}},
        {engine::ShapeKind::Capsule, {2, 1, 2}, {2, 2, 2}}, // never shorter than it is wide
        {engine::ShapeKind::Plane, {10, 1, 6}, {10, 0, 6}},
    };
    for (const auto& c : cases) {
        const auto mesh = player::makeMesh(c.kind);
        const auto s = player::shapeScale(c.kind, c.size);
        // Starts inside out, so the first vertex sets both ends. A mesh with no vertices would
        // leave hi below lo and fail the extents.
        engine::Vec3 lo{1e9f}, hi{-1e9f};
        for (std::size_t i = 0; i < mesh.vertices.size(); i += player::MeshData::kFloatsPerVertex) {
            // Floats 0 to 2 of a vertex are its position and float 6 is its share of the stretch.
            // The stretch is added after the scale and along y alone, so the scale does not
            // multiply it.
            const engine::Vec3 p =
                engine::Vec3{mesh.vertices[i], mesh.vertices[i + 1], mesh.vertices[i + 2]} * s.scale +
                engine::Vec3{0, mesh.vertices[i + 6] * s.stretch, 0};
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(hi[a] - lo[a], c.extent[a], 1e-3f) << static_cast<int>(c.kind) << " axis " << a;
        // Indices count vertices while the array counts floats, hence the division. An index past
        // the end would make a draw read outside the vertices.
        for (auto index : mesh.indices)
            ASSERT_LT(index, mesh.vertices.size() / player::MeshData::kFloatsPerVertex);
    }
}

// The renderer culls the closed meshes' far sides, so a triangle wound the wrong way would be a hole.
TEST(ViewGeometry, ClosedMeshesWindEveryTriangleRoundItsOutwardNormal) {
    for (const auto kind : {engine::ShapeKind::Box, engine::ShapeKind::Sphere, engine::ShapeKind::Capsule})
        for (const bool coarse : {false, true}) {
            const auto mesh = player::makeMesh(kind, coarse);
            const auto vertex = [&](std::uint16_t index) {
                return &mesh.vertices[index * std::size_t{player::MeshData::kFloatsPerVertex}];
            };
            // A capsule's cylinder has its height from the stretch.
            const auto at = [&](std::uint16_t index) {
                const float* v = vertex(index);
                return engine::Vec3{v[0], v[1] + v[6], v[2]};
            };
            const auto normal = [&](std::uint16_t index) {
                const float* v = vertex(index);
                return engine::Vec3{v[3], v[4], v[5]};
            };
            // Three indices make a triangle, and their order decides which side it faces.
            for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
                const auto a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
                // The cross product of two edges is at right angles to the triangle, and swapping
                // two corners turns it round, so its direction tells the winding.
                const engine::Vec3 face = glm::cross(at(b) - at(a), at(c) - at(a));
                // A triangle without area gives a zero vector, which faces no side and would leave
                // the next check nothing to measure.
                ASSERT_GT(glm::length(face), 1e-6f)
                    << "a line, kind " << static_cast<int>(kind) << " at " << t;
                // On a curved shape the three corners have different normals, so their sum stands
                // for the triangle as a whole. A positive product means the face and that sum
                // point to the same side.
                ASSERT_GT(glm::dot(face, normal(a) + normal(b) + normal(c)), 0.0f)
                    << "kind " << static_cast<int>(kind) << (coarse ? " coarse" : "") << ", triangle at "
                    << t;
            }
        }
}

TEST(ViewGeometry, TheLeftHandedWorldLandsTheRightWayRoundInClipSpace) {
    player::CameraView camera;
    camera.position = {0, 0, -10};
    // Read from the right: the view matrix brings a world point into the camera's space, then the
    // lens projects it.
    const engine::Mat4 m = engine::lensProjection(camera.lens, 16.0f / 9.0f) * player::viewMatrix(camera);
    auto ndc = [&](engine::Vec3 p) {
        // The division gives the -1 to 1 range of the view. It is meaningful for points ahead of
        // the camera, where w is positive.
        const glm::vec4 c = m * glm::vec4(p, 1);
        return engine::Vec3(c) / c.w;
    };
    // From z -10 the camera looks along +z, so {0, 0, 0} is 10 units ahead and {0, 0, 50} is 60.
    const engine::Vec3 ahead = ndc({0, 0, 0}), right = ndc({2, 0, 0}), up = ndc({0, 2, 0}),
                       far = ndc({0, 0, 50});
    EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
    EXPECT_GT(right.x, 0.0f);
    EXPECT_GT(up.y, 0.0f);
    EXPECT_GT(ahead.z, -1.0f);
    EXPECT_LT(ahead.z, far.z) << "farther is deeper";
    EXPECT_LT(far.z, 1.0f);
    // Checked before the division, because a negative w would flip the signs of x and y and the
    // point could pass for one in view.
    EXPECT_LT((m * glm::vec4(0, 0, -20, 1)).w, 0.0f) << "behind the camera";

    // Turned right by 90 degrees about y, the camera looks along +x and the world's +z is on its left.
    camera.position = {0, 0, 0};
    camera.rotation = engine::fromEulerDegrees({0, 90, 0});
    const engine::Mat4 turned = engine::lensProjection(camera.lens, 1.0f) * player::viewMatrix(camera);
    // With +x ahead and +z on the left, this point is 5 ahead and 5 to the left, so w is positive
    // and x negative.
    const glm::vec4 c = turned * glm::vec4(5, 0, 5, 1);
    EXPECT_GT(c.w, 0.0f);
    EXPECT_LT(c.x / c.w, 0.0f);
}

// The pins, the runner's screen positions and the drawing share one lens: a point lands on the same
// pixel for all three, upright as well as wide; and a view held upright still sees 60 degrees
// across, some 55 on the narrowest phone (the lens widens from top to bottom instead of closing in
// at the sides).
TEST(ViewGeometry, PinsScreenPositionsAndTheDrawingAgreeOnEveryShapeOfView) {
    engine::World world;
    engine::SceneObject* eye = nullptr;
    world.addScene("Eye", [&](engine::Scene& s) {
        eye = &s.createRoot("Eye");
        eye->add<engine::Camera>();
        eye->setLocalPosition({1, 2, -3});
        eye->setLocalEulerAngles({10, 20, 0});
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    player::CameraView view;
    view.position = eye->position();
    view.rotation = eye->rotation();
    view.lens = engine::lensOf(*eye);
    // Given in the camera's own axes, 0.8 right, 0.5 down and 4 ahead, then turned and moved into
    // the world, so it stays in front of the eye wherever that is placed.
    const engine::Vec3 point = eye->position() + eye->rotation() * engine::Vec3{0.8f, -0.5f, 4.0f};
    for (const glm::vec2 size : {glm::vec2{1280, 720}, glm::vec2{720, 1280}, glm::vec2{600, 1300}}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        const glm::vec4 clip = engine::lensProjection(view.lens, size.x / size.y) * player::viewMatrix(view) *
                               glm::vec4(point, 1);
        // After the division x and y run from -1 to 1 with y up, while pixels run from 0 with y
        // down, so y is flipped. At 1280 by 720 with the 60 degree lens they are about 0.195 and
        // -0.217, which lands near pixel (765, 438).
        const glm::vec2 drawn{(clip.x / clip.w + 1) * 0.5f * size.x, (1 - clip.y / clip.w) * 0.5f * size.y};
        const auto shown = engine::viewPoint(*eye, point, size);
        ASSERT_TRUE(shown);
        const engine::PinPlacement pin =
            engine::placePin(point, {view.position, view.rotation, view.lens}, size, {0, 0}, size);
        ASSERT_TRUE(pin.inView);
        EXPECT_NEAR(glm::distance(drawn, *shown), 0.0f, 0.01f);
        EXPECT_NEAR(glm::distance(drawn, pin.at), 0.0f, 0.01f);
        // A point 27 degrees to the side is in view, whatever the shape (it was 18 upright).
        const engine::Vec3 aside =
            eye->position() + eye->rotation() * engine::Vec3{std::tan(glm::radians(27.0f)), 0, 1};
        const auto side = engine::viewPoint(*eye, aside, size);
        ASSERT_TRUE(side);
        // The tangent of 27 degrees is 0.51. At 1280 by 720 that lands near x 958, well inside. At
        // 720 by 1280 a lens left at 60 degrees from top to bottom would end at a tangent of 0.32
        // and lose the point.
        EXPECT_LT(side->x, size.x);
    }
    // Wide views keep the lens as the scene sets it; the widening stops short of a fish-eye.
    EXPECT_EQ(engine::shownFieldOfView(view.lens, 16.0f / 9.0f), 60.0f);
    // An aspect of 0.3 is narrower than the 600 by 1300 view, which is about 0.46, so this asks
    // for more widening than the sizes above do.
    EXPECT_LE(engine::shownFieldOfView(view.lens, 0.3f), engine::kMostUpright);
}

} // namespace
