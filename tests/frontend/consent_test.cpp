// The consent screen: an earlier agreement passes straight on, continue agrees and moves on, quit
// stores nothing, and the privacy page opens only as a web address.
#include <optional>
#include <string>

#include "engine/services/device.h"
#include "engine/services/prefs.h"
#include "front_fixture.h"
#include "frontend/privacy_policy_controller.h"

namespace {

// The controller belongs to the scene that launch builds. A relaunch replaces the world and its
// scenes, so launch has to be called again before the pointer is used.
class Consent : public fixture::AppRun {
protected:
    // Adds the consent scene and the main menu after it, and opens index 0 as a launch does.
    void launch(std::optional<std::string> link = std::nullopt) {
        // The link is captured by value, so the builder does not depend on launch's parameter
        // still being alive when it runs.
        world().addScene("Consent", [this, link](engine::Scene& scene) {
            controller = &scene.createRoot("PrivacyPolicy").add<game::PrivacyPolicyController>();
            // With no link given the field is left untouched, and the controller keeps its own
            // default address.
            if (link) controller->PrivacyPolicyLink = *link;
        });
        // Added second, so it has index 1, the sceneAfter of the cases that move on.
        world().addScene("MainMenu", [](engine::Scene&) {});
        ASSERT_TRUE(world().loadSceneNow(0));
        frames(1);
    }

    game::PrivacyPolicyController* controller = nullptr;
};

TEST_F(Consent, StartUpAndButtons) {
    enum class Press { None, Continue, Quit };
    struct Case {
        const char* name;
        std::optional<int> stored; // "PolicyAgreed" left by an earlier run
        Press press;
        int sceneAfter;
        std::optional<int> storedAfter; // as the next launch reads it
        bool quits;
    };
    const Case cases[] = {
        {"first launch waits for a press", std::nullopt, Press::None, 0, std::nullopt, false},
        {"an earlier agreement passes on", 1, Press::None, 1, 1, false},
        {"2 is not an agreement", 2, Press::None, 0, 2, false},
        {"continue moves on and stores 1", std::nullopt, Press::Continue, 1, 1, false},
        {"continue over a stray value", 2, Press::Continue, 1, 1, false},
        {"quit stores nothing", std::nullopt, Press::Quit, 0, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFresh();
        if (c.stored) {
            // Stored by one world and read by the next over the same data folder, as an agreement
            // from an earlier run would be.
            ASSERT_TRUE(world().prefs().setInt("PolicyAgreed", *c.stored));
            relaunch();
        }
        launch();
        if (c.press == Press::Continue) controller->OnClickContinueButton();
        if (c.press == Press::Quit) controller->OnClickQuitButton();
        // A scene change takes effect in a frame, so without this one the index would still be 0
        // after continue.
        frames(1);
        EXPECT_EQ(world().currentSceneIndex(), c.sceneAfter);
        EXPECT_EQ(world().quitRequested(), c.quits);
        // The stored value is checked from a new run, which shows that it was saved and not just
        // held in memory. The controller must not be used after this.
        relaunch();
        // getInt gives 0 for a missing key, so only hasKey can tell "nothing stored" from a stored
        // 0.
        EXPECT_EQ(world().prefs().hasKey("PolicyAgreed"), c.storedAfter.has_value());
        EXPECT_EQ(world().prefs().getInt("PolicyAgreed"), c.storedAfter.value_or(0));
    }
}

TEST_F(Consent, ContinueHidesTheScreenBeforeTheLoadTakesEffect) {
    launch();
    controller->OnClickContinueButton();
    // Hiding and storing happen within the press itself, while the load waits for the next frame.
    // In between, the consent scene is still current at index 0 but its screen is already off.
    EXPECT_FALSE(controller->object().activeSelf());
    EXPECT_EQ(world().prefs().getInt("PolicyAgreed"), 1);
    EXPECT_EQ(world().currentSceneIndex(), 0);
    frames(1);
    EXPECT_EQ(world().currentSceneIndex(), 1);
}

TEST_F(Consent, PrivacyPageOpensOnlyAsAWebAddress) {
    struct Case {
        std::optional<std::string> link; // none: the built-in default
        std::string opened;
    };
    const Case cases[] = {
        {std::nullopt, "https://studentday.example/privacy"},
        {"http://studentday.example/p", "http://studentday.example/p"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.value_or("the default"));
        // A new world for each link, so an address opened by an earlier case cannot be taken for
        // this one's.
        startFresh();
        launch(c.link);
        controller->OnClickPrivayButton();
        frames(1);
        EXPECT_EQ(world().device().lastOpened(), c.opened);
        // Whether or not the address is accepted, the player stays on the consent screen and it
        // stays visible.
        EXPECT_EQ(world().currentSceneIndex(), 0);
        EXPECT_TRUE(controller->object().activeInHierarchy());
    }
}

} // namespace
