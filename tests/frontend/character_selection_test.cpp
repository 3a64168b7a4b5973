// The character screen: next and back swap the character on show, confirm remembers the one on show
// and loads the gameplay scene, home goes back to the main menu; every button plays the click.
#include <string>

#include "front_fixture.h"
#include "frontend/character_selection.h"

namespace {

using game::CharacterSelection;

// Wrapped as a plain function with the same shape as back, so that a case table can hold either
// one as a function pointer.
void next(CharacterSelection& screen) {
    screen.nextfun();
}
void back(CharacterSelection& screen) {
    screen.backfun();
}

// The pointers below are filled by the scene's builder and point into the loaded scene, so they
// may be used only after open has run, and not once another scene has replaced it.
class CharacterScreen : public fixture::AppRun {
protected:
    void SetUp() override {
        AppRun::SetUp();
        // The first scene added gets index 0, which is the one open loads.
        world().addScene("SelectionScene", [this](engine::Scene& scene) {
            fixture::addClick(scene);
            engine::SceneObject& models = scene.createRoot("Characters");
            boy = &models.createChild("Boy");
            girl = &models.createChild("Girl");
            screen = &scene.createRoot("Screen").add<CharacterSelection>();
            screen->characters = {boy, girl};
        });
        // Empty scenes are enough here: the tests only ask which scene is current after a button's
        // load.
        world().addScene("GamePlay", [](engine::Scene&) {});
        world().addScene("MainMenu", [](engine::Scene&) {});
    }
    void open(bool boyShown, bool girlShown) {
        // A failed assertion in a helper ends the helper, not the test that called it. The flags
        // are set after the load, which builds the models, and before the first frame, so that
        // frame already sees the case's characters.
        ASSERT_TRUE(world().loadSceneNow(0));
        boy->setActive(boyShown);
        girl->setActive(girlShown);
        frames(1);
    }

    CharacterSelection* screen = nullptr;
    engine::SceneObject* boy = nullptr;
    engine::SceneObject* girl = nullptr;
};

TEST_F(CharacterScreen, NextAndBackSwapTheCharacterOnShow) {
    struct Case {
        const char* name;
        void (*press)(CharacterSelection&);
        bool boyBefore, girlBefore, boyAfter, girlAfter;
    };
    // With both characters on show, next and back alike end on the girl alone, just as if only the
    // boy had been there. With none on show they leave both hidden.
    const Case cases[] = {
        {"next from the boy", next, true, false, false, true},
        {"next from the girl", next, false, true, true, false},
        {"back from the boy", back, true, false, false, true},
        {"back from the girl", back, false, true, true, false},
        {"next with none on show", next, false, false, false, false},
        {"back with none on show", back, false, false, false, false},
        {"next with both on show", next, true, true, false, true},
        {"back with both on show", back, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.boyBefore, c.girlBefore);
        // The character screen plays the click before its action.
        auto& sounds = fixture::probeSounds(world());
        // Each starts as the opposite of the expected value, so the checks below also fail if the
        // click never starts.
        bool boyAtClick = !c.boyBefore, girlAtClick = !c.girlBefore;
        // The callback writes to locals of this pass, which is why each pass installs a probe of
        // its own before pressing.
        sounds.atClick = [&] {
            boyAtClick = boy->activeSelf();
            girlAtClick = girl->activeSelf();
        };
        c.press(*screen);
        EXPECT_EQ(boyAtClick, c.boyBefore);
        EXPECT_EQ(girlAtClick, c.girlBefore);
        EXPECT_EQ(boy->activeSelf(), c.boyAfter);
        EXPECT_EQ(girl->activeSelf(), c.girlAfter);
        EXPECT_TRUE(fixture::clickPlaying(world()));
        // A load asked for by the press would take effect in this frame, so the unchanged scene
        // name shows that none was asked for.
        frames(1);
        EXPECT_EQ(world().currentScene()->name(), "SelectionScene");
    }
}

TEST_F(CharacterScreen, ConfirmRemembersTheCharacterOnShowAndLoadsGamePlay) {
    struct Case {
        const char* name;
        bool boyShown, girlShown;
        int before, after;
        bool groupShown = true; // "on show" is active in the hierarchy, not the object's own flag
    };
    // In the last row the girl's own flag is on but her parent is off: judging by the own flag
    // would store 1, while the expected choice stays 0.
    const Case cases[] = {
        {"the boy", true, false, 1, 0},
        {"the girl", false, true, 0, 1},
        {"none keeps the earlier choice", false, false, 1, 1},
        {"none on a fresh launch", false, false, 0, 0},
        {"both picks the first", true, true, 1, 0},
        {"the girl in a hidden group is not on show", false, true, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The choice is a static that outlives a scene load, and these cases share one run, so
        // each pass sets it afresh.
        CharacterSelection::selectednum = c.before;
        open(c.boyShown, c.girlShown);
        boy->parent()->setActive(c.groupShown);
        // Drops the lines written while the screen started, because the log is compared below as a
        // whole and must hold just the chosen number.
        log.clear();
        // No case uses -1, so a click that never starts is caught.
        int chosenAtClick = -1;
        fixture::probeSounds(world()).atClick = [&] { chosenAtClick = CharacterSelection::selectednum; };
        screen->Selected();
        EXPECT_EQ(chosenAtClick, c.before) << "the click comes first";
        EXPECT_EQ(CharacterSelection::selectednum, c.after);
        EXPECT_TRUE(fixture::clickPlaying(world()));
        EXPECT_EQ(log.texts(), std::vector<std::string>{std::to_string(c.after)});
        frames(1);
        EXPECT_EQ(world().currentScene()->name(), "GamePlay");
    }
}

TEST_F(CharacterScreen, StartLogsTheBannerAndHomeGoesToTheMainMenu) {
    open(true, false);
    EXPECT_TRUE(log.contains("Banner Adds"));
    screen->HOmebtnFun();
    EXPECT_TRUE(fixture::clickPlaying(world()));
    frames(1);
    EXPECT_EQ(world().currentScene()->name(), "MainMenu");
    EXPECT_EQ(CharacterSelection::selectednum, 0);
}

} // namespace
