// The main menu and the flow between the front-end scenes: the menu's buttons (action, then click),
// the way from the consent screen to the gameplay scene and back, and the background music, which is
// created once per run and plays on across every load without a restart.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/ads_sdk.h"
#include "engine/media/audio.h"
#include "engine/services/device.h"
#include "front_fixture.h"
#include "frontend/character_selection.h"
#include "frontend/main_menu_script.h"
#include "frontend/on_den.h"
#include "frontend/privacy_policy_controller.h"

namespace {

using game::MainMenuScript;

// Runs the front-end scenes in one world and checks what the main menu's buttons do and what
// outlives the loads between scenes. launch() registers a builder for each scene and loads the
// consent screen. A builder fills in the fixture's scene pointers when its scene is loaded, so
// such a pointer is good only from that load until the next one. The tests press buttons by
// calling the scripts' methods; a press only requests a load, and the next frame carries it out.
// What must outlive a scene is read from the log, the sound probe and the persistent scene.
class FrontEnd : public fixture::AppRun {
protected:
    // The four scenes; every one but the gameplay scene carries an OnDen, as any scene may.
    void launch(bool menuHasClick = true, bool withAdManager = true) {
        sounds = &fixture::probeSounds(world()); // every start of a voice: a restart of the music shows
        if (withAdManager) {
            engine::SceneObject& ads = world().createObject("AdsSDK");
            game::AdsSDK::instance = &ads.add<game::AdsSDK>();
            // The ad manager is made before the first load and has to outlive it, as the menu asks
            // for its banner in a later scene.
            world().keepAcrossLoads(ads);
        }
        auto addMusic = [](engine::Scene& scene) {
            scene.createRoot("OnDen").add<game::OnDen>().SoundName = "Music";
        };
        // The builders run at loads that come after launch() has returned, so menuHasClick and
        // addMusic are captured by value; references to them would dangle by then.
        world().addScene("Consent", [=, this](engine::Scene& scene) {
            addMusic(scene);
            consent = &scene.createRoot("PrivacyPolicy").add<game::PrivacyPolicyController>();
        });
        world().addScene("MainMenu", [=, this](engine::Scene& scene) {
            addMusic(scene);
            if (menuHasClick) fixture::addClick(scene);
            exitPanel = &scene.createRoot("ExitPanel");
            exitPanel->setActive(false);
            menu = &scene.createRoot("Menu").add<MainMenuScript>();
            menu->exitpannel = exitPanel;
        });
        world().addScene("SelectionScene", [=, this](engine::Scene& scene) {
            addMusic(scene);
            fixture::addClick(scene);
            engine::SceneObject& boy = scene.createRoot("Boy");
            engine::SceneObject& girl = scene.createRoot("Girl");
            girl.setActive(false);
            characters = &scene.createRoot("Screen").add<game::CharacterSelection>();
            characters->characters = {&boy, &girl};
        });
        world().addScene("GamePlay", [](engine::Scene& scene) { fixture::addClick(scene); });
        // Scenes are numbered in the order they were added, so 0 is the consent screen. A failed
        // ASSERT here leaves launch() only, and the calling test still goes on.
        ASSERT_TRUE(world().loadSceneNow(0));
        frames(1);
    }
    std::string scene() { return world().currentScene()->name(); }
    int bannerRequests() const {
        int n = 0;
        // Counts exact log texts since the last clear, so tests compare it with an earlier count
        // instead of expecting a fixed number.
        for (const auto& line : log.lines()) n += line.text == "Loading FB Banner";
        return n;
    }
    // The music objects alive: all in the persistent root.
    std::vector<engine::SceneObject*> musicObjects() {
        std::vector<engine::SceneObject*> found;
        engine::Scene& kept = world().persistentScene();
        // Looks only at the roots of the persistent scene. A second voice started elsewhere would
        // not show here, which is why the flow test also counts the starts and the "created"
        // lines.
        for (std::size_t i = 0; i < kept.rootCount(); ++i)
            if (kept.root(i).name() == "SoundBG") found.push_back(&kept.root(i));
        return found;
    }

    fixture::SoundProbe* sounds = nullptr;
    game::PrivacyPolicyController* consent = nullptr;
    MainMenuScript* menu = nullptr;
    engine::SceneObject* exitPanel = nullptr;
    game::CharacterSelection* characters = nullptr;
};

TEST_F(FrontEnd, MenuButtonsDoTheirActionAndPlayTheClick) {
    struct Case {
        const char* name;
        void (*press)(MainMenuScript&);
        bool panelBefore;
        bool hasClick;
        std::string sceneAfter;
        bool panelAfter;
        bool quits;
    };
    const Case cases[] = {
        {"play", [](MainMenuScript& m) { m.playbtnfun(); }, false, true, "SelectionScene", false, false},
        {"rate", [](MainMenuScript& m) { m.ratebtnfun(); }, false, true, "MainMenu", false, false},
        {"exit", [](MainMenuScript& m) { m.exitbtnfun(); }, false, true, "MainMenu", true, false},
        {"no", [](MainMenuScript& m) { m.nobtn(); }, true, true, "MainMenu", false, false},
        {"yes", [](MainMenuScript& m) { m.yesbtn(); }, true, true, "MainMenu", true, true},
        {"exit without a Click object", [](MainMenuScript& m) { m.exitbtnfun(); }, false, false, "MainMenu",
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row launches anew, so a quit request or an opened page from one row cannot pass for
        // the result of the next.
        startFresh();
        launch(c.hasClick);
        consent->OnClickContinueButton();
        // One frame is enough to enter the menu but not to run its start, which comes in the frame
        // after.
        frames(1);
        ASSERT_EQ(scene(), "MainMenu");
        exitPanel->setActive(c.panelBefore);
        log.clear();
        // The main menu plays the click after its action: by then the action is done.
        bool panelAtClick = c.panelBefore, quitAtClick = false, openedAtClick = false;
        // The starting values make a click that never comes fail in each row that expects one:
        // "play" would keep -1 instead of the scene's index, "no" would keep the panel shown, and
        // "rate" would keep false for the opened page.
        int loadAtClick = -1;
        // The hook writes to this row's locals by reference, so it must not fire once the
        // iteration is over.
        sounds->atClick = [&] {
            panelAtClick = exitPanel->activeSelf();
            quitAtClick = world().quitRequested();
            openedAtClick = !world().device().lastOpened().empty();
            loadAtClick = world().requestedLoad();
        };
        c.press(*menu);
        if (c.hasClick) {
            EXPECT_EQ(panelAtClick, c.panelAfter);
            EXPECT_EQ(quitAtClick, c.quits);
            EXPECT_EQ(openedAtClick, std::string(c.name) == "rate");
            // A requested load is held as a scene index, here 2 for SelectionScene, and -1 means
            // that none is pending.
            EXPECT_EQ(loadAtClick,
                      c.sceneAfter == "SelectionScene" ? world().sceneIndex("SelectionScene") : -1);
        }
        // These checks come before the next frame because "play" then replaces the menu scene, and
        // exitPanel with it.
        EXPECT_EQ(exitPanel->activeSelf(), c.panelAfter);
        EXPECT_EQ(world().quitRequested(), c.quits);
        EXPECT_EQ(fixture::clickPlaying(world()), c.hasClick);
        EXPECT_EQ(!world().device().lastOpened().empty(), std::string(c.name) == "rate"); // the store page
        // The size is tested first, so an empty log is never indexed. A press without a Click
        // object must leave exactly one line, a warning.
        EXPECT_EQ(log.lines().size() == 1 && log.lines()[0].level == engine::LogLevel::Warning, !c.hasClick);
        frames(1);
        EXPECT_EQ(scene(), c.sceneAfter);
    }
}

TEST_F(FrontEnd, WithoutAnAdManagerTheMenuWarnsAndGoesOn) {
    launch(true, false);
    consent->OnClickContinueButton();
    // The first frame loads the menu, the second runs its start, which logs the missing banner.
    frames(2);
    ASSERT_EQ(scene(), "MainMenu");
    EXPECT_TRUE(log.contains("No ad manager: the banner is not shown"));
    log.clear();
    menu->ratebtnfun();
    // The log was cleared just before, so comparing all of it also shows that the press wrote
    // nothing else.
    EXPECT_EQ(log.texts(), std::vector<std::string>{"No ad manager: the store page is not opened"});
    EXPECT_TRUE(fixture::clickPlaying(world()));
}

// The route builds five scenes with an OnDen: the consent screen, then the menu and the selection
// screen twice each. Only the first may create the music.
TEST_F(FrontEnd, FlowFromConsentToGamePlayWithOneMusicObject) {
    launch();
    EXPECT_EQ(scene(), "Consent");
    consent->OnClickContinueButton();
    frames(1);
    EXPECT_EQ(scene(), "MainMenu");
    // Taken between the menu's load and its start, so the next frame's request is counted on its
    // own.
    const int banners = bannerRequests();
    frames(1); // the menu's start asks for the banner
    EXPECT_EQ(bannerRequests(), banners + 1);
    menu->playbtnfun();
    frames(1);
    EXPECT_EQ(scene(), "SelectionScene");
    characters->HOmebtnFun();
    // One frame for the load and one for the new menu's start, which asks for the banner again.
    frames(2);
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_EQ(bannerRequests(), banners + 2); // and again on every entry
    // The builder has run again, so this is the second menu object, not the one pressed above.
    menu->playbtnfun();
    frames(1);
    // One step moves the choice from the boy at index 0 to the girl at index 1, and Selected()
    // keeps it in a static that is still readable after the screen is gone.
    characters->nextfun();
    characters->Selected();
    frames(1);
    EXPECT_EQ(scene(), "GamePlay");
    EXPECT_EQ(game::CharacterSelection::selectednum, 1);

    const auto music = musicObjects();
    ASSERT_EQ(music.size(), 1u);
    const engine::AudioSource& source = *music[0]->get<engine::AudioSource>();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_TRUE(source.loop);
    EXPECT_TRUE(source.playOnAwake);
    EXPECT_EQ(source.priority, 215);
    EXPECT_FLOAT_EQ(source.volume, 0.2f);
    EXPECT_EQ(source.clip.path, "Sounds/Music");
    EXPECT_EQ(std::count(sounds->starts.begin(), sounds->starts.end(), "Music"), 1);
    // The log is not cleared in this test, so the count covers the whole run.
    int created = 0;
    for (const auto& line : log.lines()) created += line.text == "created";
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(game::OnDen::IsSoundCreated);
}

} // namespace
