// UI layout: where rects land on views of any shape (anchors, stretching, pivots, the safe area, the
// transform's offset and turn on top), and what a touch at a point reaches.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui.h"

namespace {

using engine::PixelRect;
using engine::RectTransform;
using engine::SceneObject;
using engine::UiView;

// Compares in view pixels, where y grows downwards, so min is the upper-left corner. The tolerance
// absorbs float rounding from scales such as 390 / 720.
void expectRect(const PixelRect& r, glm::vec2 min, glm::vec2 max, const char* name) {
    EXPECT_NEAR(r.min.x, min.x, 0.01f) << name;
    EXPECT_NEAR(r.min.y, min.y, 0.01f) << name;
    EXPECT_NEAR(r.max.x, max.x, 0.01f) << name;
    EXPECT_NEAR(r.max.y, max.y, 0.01f) << name;
}

// Five vectors of the same type follow the object, so the compiler won't catch a swapped pair.
// Returns the added component so that a caller can set further fields on it, as the safe-area
// panel does.
RectTransform& rectOn(SceneObject& o, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                      glm::vec2 position, glm::vec2 size) {
    auto& rt = o.add<RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.pivot = pivot;
    rt.position = position;
    rt.size = size;
    return rt;
}

// ---- rects ---------------------------------------------------------------------------------------

struct RectCase {
    const char* name;
    glm::vec2 view;
    // Anchors and pivot are fractions of a rect with y upwards; position and size are in reference
    // pixels, multiplied by the view's scale. Size is added to the span between the anchors, so
    // with anchors 0 to 1 a width of -40 means 20 in from each side.
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    // The expected corners, in view pixels with y downwards. For the lower-left row the anchor is
    // at (0, 720), the offset (60, 40) puts the centre at (60, 680), and half of 100 x 50 either
    // way gives (10, 655) to (110, 705).
    glm::vec2 min, max;
};

TEST(UiLayout, RectsFollowTheirAnchorsOnAnyView) {
    const glm::vec2 c{0.5f, 0.5f};
    // The top strip shows the scale at work: 1080 / 720 = 1.5, so the width is 2340 - 40 * 1.5 =
    // 2280, from 30 to 2310. Its pivot is on the top edge, so the offset of 10 puts that edge at
    // 15, and the height of 150 ends at 165.
    const RectCase cases[] = {
        {"centre", {1280, 720}, c, c, c, {0, 0}, {100, 50}, {590, 335}, {690, 385}},
        {"lower-left, moved up and right",
         {1280, 720},
         {0, 0},
         {0, 0},
         c,
         {60, 40},
         {100, 50},
         {10, 655},
         {110, 705}},
        {"upper-right", {1280, 720}, {1, 1}, {1, 1}, c, {-50, -25}, {100, 50}, {1180, 0}, {1280, 50}},
        {"twice the reference size",
         {2560, 1440},
         {0.5f, 0},
         {0.5f, 0},
         c,
         {0, 60},
         {640, 40},
         {640, 1280},
         {1920, 1360}},
        {"a wider view keeps the right edge",
         {1920, 720},
         {1, 0.5f},
         {1, 0.5f},
         c,
         {-50, 0},
         {100, 100},
         {1820, 310},
         {1920, 410}},
        {"stretched over a portrait view",
         {720, 1280},
         {0, 0},
         {1, 1},
         c,
         {0, 0},
         {0, 0},
         {0, 0},
         {720, 1280}},
        {"a top strip inset from the sides, pivot on its top edge",
         {2340, 1080},
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -10},
         {-40, 100},
         {30, 15},
         {2310, 165}},
        {"pinned by its top-left corner on a small phone",
         {844, 390},
         {0, 1},
         {0, 1},
         {0, 1},
         {20, -20},
         {200, 100},
         {10.8333f, 10.8333f},
         {119.1667f, 65.0f}},
        {"the widest centred panel just fits a portrait view",
         {720, 1280},
         c,
         c,
         c,
         {0, 0},
         {760, 100},
         {0, 592.6316f},
         {720, 687.3684f}},
    };
    for (const auto& k : cases) {
        // A new world for each row, so that no canvas or item is left over from the one before.
        engine::World world;
        SceneObject* item = nullptr;
        world.addScene("Fixture", [&](engine::Scene& s) {
            auto& canvas = s.createRoot("Canvas");
            canvas.add<engine::Canvas>();
            item = &canvas.createChild("Item");
            rectOn(*item, k.anchorMin, k.anchorMax, k.pivot, k.position, k.size);
        });
        ASSERT_TRUE(world.loadSceneNow(0));
        // The empty second member means no safe-area insets, so these rows depend on the view's
        // size alone.
        const auto place = engine::placeUiObject(*item, UiView{k.view, {}});
        // The result may be empty and is dereferenced on the next line, so a miss has to end the
        // test here.
        ASSERT_TRUE(place) << k.name;
        expectRect(place->bounds(), k.min, k.max, k.name);
    }
}

TEST(UiLayout, ScaleFitsThePhoneShapes) {
    EXPECT_FLOAT_EQ(engine::uiScale({1280, 720}), 1.0f);
    // 1080 / 720 = 1.5, although the long side alone would allow 2340 / 1280, about 1.83.
    EXPECT_FLOAT_EQ(engine::uiScale({2340, 1080}), 1.5f) << "the short side sets it";
    EXPECT_NEAR(engine::uiScale({844, 390}), 0.5417f, 1e-4f);
    // The short side alone would give 720 / 720 = 1, and a panel 760 wide would then stick out of
    // a view 720 across, so the width lowers the scale to about 0.947.
    EXPECT_NEAR(engine::uiScale({720, 1280}), 720.0f / 760.0f, 1e-4f)
        << "narrow: the widest panel fits across";
}

// A canvas with a stretched panel, a turned and moved button on it and a child of that button.
class Nested : public ::testing::Test {
protected:
    void SetUp() override {
        world.addScene("Fixture", [this](engine::Scene& s) {
            auto& canvas = s.createRoot("Canvas");
            canvas.add<engine::Canvas>();
            panel = &canvas.createChild("Panel");
            // Anchors 0 to 1 with no extra size make the panel as large as its parent. safeArea is
            // set on the panel alone, so the button and the badge can get the insets only through
            // it.
            rectOn(*panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}).safeArea = true;
            button = &panel->createChild("Button");
            rectOn(*button, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
            button->add<engine::Image>();
            button->add<engine::Button>();
            badge = &button->createChild("Badge"); // on the button's right edge
            rectOn(*badge, {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20});
        });
        ASSERT_TRUE(world.loadSceneNow(0));
    }
    engine::World world;
    SceneObject* panel = nullptr;
    SceneObject* button = nullptr;
    SceneObject* badge = nullptr;
};

// At this view size the scale is 1, so the offset of 30 moves the button's centre from 640 to 670.
// The quarter turn swaps its 200 x 100 into 100 wide and 200 high, which gives the bounds (620,
// 260) to (720, 460).
TEST_F(Nested, TheTransformMovesAndTurnsARectAndItsChildren) {
    const UiView view{{1280, 720}, {}};
    button->setLocalPosition({30, 0, 0});       // reference pixels, on top of its rect
    button->setLocalEulerAngles({0, 0, 90.0f}); // a quarter turn counter-clockwise as seen
    const auto b = engine::placeUiObject(*button, view);
    // The badge has no offset or turn of its own. It sat 100 to the right of the button's centre,
    // and the parent's turn carries it to 100 above, at (670, 260).
    const auto d = engine::placeUiObject(*badge, view);
    ASSERT_TRUE(b && d);
    EXPECT_NEAR(b->centre().x, 670, 0.01f);
    EXPECT_NEAR(b->centre().y, 360, 0.01f);
    expectRect(b->bounds(), {620, 260}, {720, 460}, "the turned button stands upright");
    EXPECT_NEAR(d->centre().x, 670, 0.01f) << "its right edge now points up";
    EXPECT_NEAR(d->centre().y, 260, 0.01f);
    // The point is 90 below the centre: within the turned half-height of 100, but beyond the
    // upright one of 50. The next point, 90 to the left, is the reverse case, so the pair shows
    // that contains follows the turn.
    EXPECT_TRUE(b->contains({670, 450})) << "inside the turned rect";
    EXPECT_FALSE(b->contains({580, 360})) << "inside the upright one only";

    // The whole screen lays out the same places as the single object.
    const engine::UiLayout layout = engine::layoutScreen(world, view);
    const engine::UiItem* item = layout.find(*badge);
    // find gives a null pointer for an object that was not laid out, so check before reading the
    // item.
    ASSERT_TRUE(item);
    EXPECT_NEAR(item->place.centre().y, 260, 0.01f);
}

TEST_F(Nested, ASafeAreaPanelKeepsItsChildrenClearOfTheNotch) {
    auto& rt = *button->get<RectTransform>();
    // Anchor and pivot go to the same corner, so with a zero offset the button's top-left corner
    // lies exactly on the panel's.
    rt.setAnchor({0, 1});
    rt.pivot = {0, 1};
    // The insets are view pixels and are not scaled: the panel runs from 100 to 2340 - 60 = 2280
    // and from 40 to 1080 - 30 = 1050. The button's size is scaled by 1.5 to 300 x 150, so it ends
    // at (400, 190).
    const UiView notched{{2340, 1080}, {.left = 100, .top = 40, .right = 60, .bottom = 30}};
    expectRect(engine::placeUiObject(*panel, notched)->bounds(), {100, 40}, {2280, 1050}, "the panel");
    expectRect(engine::placeUiObject(*button, notched)->bounds(), {100, 40}, {400, 190},
               "its top-left button");
}

// ---- the hit test --------------------------------------------------------------------------------

TEST(UiHitTest, ATouchReachesWhatIsDrawnOnTop) {
    engine::World world;
    engine::Button* under = nullptr; // on the upper canvas, listed first
    engine::Button* over = nullptr;
    engine::Button* off = nullptr;
    engine::Joystick* stick = nullptr;
    // Makes a centre-anchored button with an image, so that "at" is an offset from the middle of
    // the view with y upwards.
    auto button = [](SceneObject& parent, const char* name, glm::vec2 at, glm::vec2 size) -> engine::Button& {
        auto& o = parent.createChild(name);
        rectOn(o, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, at, size);
        o.add<engine::Image>();
        return o.add<engine::Button>();
    };
    world.addScene("Fixture", [&](engine::Scene& s) {
        auto& top = s.createRoot("Top");
        // The higher canvas is created first, so creation order and drawing order disagree. A hit
        // test that let the later canvas win would give Under instead of Over at the centre.
        top.add<engine::Canvas>().order = 1;
        over = &button(top, "Over", {0, 0}, {200, 100});
        off = &button(top, "Off", {400, 0}, {200, 100}); // over the lower canvas's Wide too
        auto& low = s.createRoot("Low");
        low.add<engine::Canvas>().order = 0;
        // Under spans x from 440 to 840 and Over from 540 to 740, so a touch at 640 meets both and
        // one at 800 meets Under alone.
        under = &button(low, "Under", {0, 0}, {400, 100});
        button(low, "Wide", {400, 0}, {200, 100});
        auto& pad = low.createChild("Pad");
        // The pad's centre is at (170, 550) on the view and its half-width is 120. The touch tried
        // below is 150 to the right, outside the rect, so the stick's reach must be larger than
        // its rect.
        rectOn(pad, {0, 0}, {0, 0}, {0.5f, 0.5f}, {170, 170}, {240, 240});
        stick = &pad.add<engine::Joystick>();
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    // Disabled before the layout is taken. Off lies exactly over Wide, so a touch there must end
    // at Off and give no button instead of falling through to Wide.
    off->setEnabled(false);
    const engine::UiLayout layout = engine::layoutScreen(world, {{1280, 720}, {}});
    struct Case {
        const char* name;
        glm::vec2 at;
        engine::Button* button;
        bool stick;
    };
    const Case cases[] = {
        {"the higher canvas over the lower", {640, 360}, over, false},
        {"the lower one where the higher has nothing", {800, 360}, under, false},
        {"a button that cannot be pressed still covers", {1040, 360}, nullptr, false},
        {"the stick within its reach", {170 + 150, 720 - 170}, nullptr, true},
        {"empty screen", {640, 40}, nullptr, false},
    };
    for (const auto& c : cases) {
        const engine::UiHit hit = engine::hitTest(layout, c.at);
        EXPECT_EQ(hit.button(), c.button) << c.name;
        EXPECT_EQ(hit.stick, c.stick) << c.name;
        // The item is read just for the stick row, as a touch on empty screen has no item to look
        // at.
        if (c.stick) {
            EXPECT_EQ(hit.item->stick->joystick.get(), stick) << c.name;
        }
    }
}

} // namespace
