// UI controls: an image keeps its fill amount within 0..1, a button runs its bindings only while it
// is pressable, a joystick gives input only through a live panel, and scene-file settings refuse
// what the classes cannot hold.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/media/audio_source.h"
#include "engine/media/shape.h"
#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"
#include "engine/ui/ui.h"

namespace {

using engine::SceneObject;

// Sets just the call and leaves the binding's other fields at their defaults.
engine::ButtonBinding calling(std::function<void()> call) {
    engine::ButtonBinding b;
    b.call = std::move(call);
    return b;
}

TEST(ImageFill, IsKeptWithinZeroAndOne) {
    struct Case {
        float set;
        float reads;
    };
    const Case cases[] = {
        {0.5f, 0.5f},
        {-0.25f, 0.0f},
        {1.022f, 1.0f}, // the loading bar's last step lands exactly on 1
        {std::numeric_limits<float>::infinity(), 1.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    engine::World world;
    engine::Image& image = world.createObject("bar").add<engine::Image>();
    // One image takes the values in turn, so each row also overwrites what the row before left.
    // The comparison is exact because the bounds come back as exactly 0 and 1, and a stored NaN
    // would fail it, being unequal to everything.
    for (const Case& c : cases) {
        image.setFillAmount(c.set);
        EXPECT_EQ(image.fillAmount(), c.reads) << "set " << c.set;
    }
}

TEST(ImageFill, LoadingBarStepsReachFullOnTheFortiethStep) {
    engine::World world;
    engine::Image& bar = world.createObject("bar").add<engine::Image>();
    bar.setFillAmount(0.0f);
    int steps = 0;
    // The loop leaves on exactly 1, which works because the setter cuts off the overshoot: 39
    // steps give about 0.996, the 40th about 1.022, stored as 1. The limit of 100 ends the test if
    // full is never reached.
    while (bar.fillAmount() != 1.0f && steps < 100) {
        bar.setFillAmount(bar.fillAmount() + 0.02555f);
        ++steps;
    }
    EXPECT_EQ(steps, 40);
}

class ButtonPress : public ::testing::Test {
protected:
    void SetUp() override {
        // The builder runs inside loadSceneNow, so panel, button and image are null until that
        // call returns. If the load fails, the ASSERT ends SetUp and gtest skips the test body.
        world.addScene("Fixture", [&](engine::Scene& scene) {
            panel = &scene.createRoot("Panel");
            SceneObject& o = panel->createChild("Button");
            button = &o.add<engine::Button>();
            image = &o.add<engine::Image>();
            // The first binding of every press in these tests; clicks shows whether the bindings
            // ran and how many times.
            button->onClick.push_back(calling([this] { ++clicks; }));
        });
        ASSERT_TRUE(world.loadSceneNow(0));
    }
    engine::World world;
    SceneObject* panel = nullptr;
    engine::Button* button = nullptr;
    engine::Image* image = nullptr;
    int clicks = 0;
};

TEST_F(ButtonPress, RunsItsBindingsOnlyWhenPressable) {
    struct Case {
        const char* name;
        bool panelActive, buttonActive, buttonEnabled, imageEnabled, pressable;
    };
    // Each row after the first turns off one condition alone, so a failure names the check that
    // broke. The parent row leaves the button's own object active and so tests activity inherited
    // from above.
    const Case cases[] = {
        {"all on", true, true, true, true, true},
        {"parent inactive", false, true, true, true, false},
        {"object inactive", true, false, true, true, false},
        {"button disabled", true, true, false, true, false},
        {"image disabled", true, true, true, false, false},
    };
    // All four switches are set on every pass, so no row depends on what an earlier one turned
    // off.
    for (const Case& c : cases) {
        panel->setActive(c.panelActive);
        button->object().setActive(c.buttonActive);
        button->setEnabled(c.buttonEnabled);
        image->setEnabled(c.imageEnabled);
        clicks = 0;
        EXPECT_EQ(button->pressable(), c.pressable) << c.name;
        // press() reports whether it ran the bindings, so its result has to agree with pressable()
        // and with the count below.
        EXPECT_EQ(button->press(), c.pressable) << c.name;
        EXPECT_EQ(clicks, c.pressable ? 1 : 0) << c.name;
    }
}

// The new button sits under the active panel and has no Image beside it. A missing image must not
// count as a disabled one, or buttons without a picture could never be pressed.
TEST_F(ButtonPress, WithoutAnImageOnlyTheButtonCounts) {
    SceneObject& bare = panel->createChild("Bare");
    engine::Button& b = bare.add<engine::Button>();
    EXPECT_TRUE(b.pressable());
    b.setEnabled(false);
    EXPECT_FALSE(b.pressable());
}

TEST_F(ButtonPress, ABindingThatDestroysTheButtonEndsThePressSafely) {
    // The bindings now run in the order count, destroy, count. The third one still has to run
    // after its button's object was handed to destroy, which gives 1 + 1 = 2 clicks.
    button->onClick.push_back(calling([this] { world.destroy(button->object()); }));
    button->onClick.push_back(calling([this] { ++clicks; }));
    EXPECT_TRUE(button->press());
    EXPECT_EQ(clicks, 2); // the press runs the bindings it started with
    // Runs a frame after the press has returned, so that any work the world still has with the
    // destroyed object happens within the test.
    world.runFrame();
}

TEST(TouchRig, JoystickGivesInputOnlyThroughALivePanel) {
    struct Case {
        const char* name;
        bool canvasActive, panelActive, joystickEnabled, live;
    };
    // The canvas row keeps the panel itself active, so live() has to look at the ancestors as well
    // as at the joystick's own object.
    const Case cases[] = {
        {"live", true, true, true, true},
        {"panel hidden", true, false, true, false},
        {"controls canvas hidden", false, true, true, false},
        {"joystick disabled", true, true, false, false},
    };
    engine::World world;
    engine::Joystick* stick = nullptr;
    SceneObject* canvas = nullptr;
    world.addScene("Fixture", [&](engine::Scene& scene) {
        canvas = &scene.createRoot("Controls");
        stick = &canvas->createChild("Panel").add<engine::Joystick>();
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    // Set once, before the loop: (0, 3) keeps its direction and becomes (0, 1). As the loop gives
    // no new input, the zero in the hidden and disabled rows must come from the stick's own state.
    stick->set({0.0f, 3.0f}); // held while the panel comes and goes; cut back to length 1
    for (const Case& c : cases) {
        canvas->setActive(c.canvasActive);
        stick->object().setActive(c.panelActive);
        stick->setEnabled(c.joystickEnabled);
        EXPECT_EQ(stick->live(), c.live) << c.name;
        EXPECT_EQ(stick->value(), c.live ? glm::vec2(0.0f, 1.0f) : glm::vec2(0.0f)) << c.name;
        // The world holds this one joystick, so the list has one entry when it is live and is
        // empty otherwise.
        EXPECT_EQ(engine::liveJoysticks(world).size(), c.live ? 1u : 0u) << c.name;
    }
    stick->set({std::nanf(""), 0.5f});
    EXPECT_EQ(stick->value(), glm::vec2(0.0f));
}

// Settings as a scene file hands them over, through the one registry.
class SceneSettings : public ::testing::Test {
protected:
    SceneSettings() { engine::registerEngineClasses(registry); }
    // Looks up the class, then the field, and writes through the field's own setter, so the checks
    // under test are those of the registry. The class name must be a registered one. An unknown
    // field fails the ASSERT, which returns from this helper alone; the calling test goes on.
    void set(engine::Component& c, const char* className, const char* field, engine::Value v) {
        const engine::FieldInfo* f = registry.find(className)->field(field);
        ASSERT_NE(f, nullptr) << className << "." << field;
        f->set(c, v);
    }
    engine::Registry registry;
    engine::World world;
};

TEST_F(SceneSettings, ValuesOutsideWhatAClassHoldsAreRefused) {
    SceneObject& o = world.createObject("thing");
    auto& shape = o.add<engine::Shape>();
    auto& source = o.add<engine::AudioSource>();
    set(shape, "Shape", "kind", std::string("capsule"));
    // Gives kind a known value that the refused "cube" below must leave in place.
    EXPECT_EQ(shape.kind, engine::ShapeKind::Capsule);
    struct Case {
        engine::Component* component;
        const char* className;
        const char* field;
        engine::Value value;
    };
    // The component pointer lets one table cover both classes. 256 and -1 try priority past either
    // end, and the clip name tries to climb out of its folder with "..".
    const Case refused[] = {
        {&shape, "Shape", "kind", std::string("cube")},
        {&source, "AudioSource", "priority", 256},
        {&source, "AudioSource", "priority", -1},
        {&source, "AudioSource", "volume", 1.5f},
        {&source, "AudioSource", "clip", std::string("../secret")},
    };
    for (const Case& c : refused)
        EXPECT_THROW(set(*c.component, c.className, c.field, c.value), engine::SceneLoadError)
            << c.className << "." << c.field;
    // A refused value must throw before it writes, so the earlier capsule is still there.
    EXPECT_EQ(shape.kind, engine::ShapeKind::Capsule);
}

// Fill differs from the audio volume above: a number that is too large is not refused but cut
// back, so 2 is accepted and reads 1.
TEST_F(SceneSettings, ImageFillGoesThroughTheClamp) {
    auto& image = world.createObject("bar").add<engine::Image>();
    set(image, "Image", "fill", 2.0f);
    EXPECT_EQ(image.fillAmount(), 1.0f);
}

} // namespace
