// Every button a player can press on every screen can be reached by a finger at phone and desktop
// sizes: the hit test at the centre of each pressable button finds that button, nothing drawn over
// it. And `tap` plays the front end through to a level on each size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui.h"
#include "play_fixture.h"

namespace {

using e2e::Play;

const glm::vec2 kSizes[] = {{1280, 720}, {720, 1280}, {2340, 1080}};

std::string sizeName(glm::vec2 s) {
    return std::to_string(static_cast<int>(s.x)) + "x" + std::to_string(static_cast<int>(s.y));
}

bool within(const engine::UiLayout& layout, int item, int above) {
    for (int i = item; i >= 0; i = layout.items[static_cast<std::size_t>(i)].parent)
        if (i == above) return true;
    return false;
}

// A dialog drawn over a button puts it out of reach on purpose: a panel over the whole view, or one
// that offers buttons of its own.
bool underDialog(const engine::UiLayout& layout, int button, glm::vec2 size) {
    const glm::vec2 at = layout.items[static_cast<std::size_t>(button)].place.centre();
    for (int i = button + 1; i < static_cast<int>(layout.items.size()); ++i) {
        const engine::UiItem& over = layout.items[static_cast<std::size_t>(i)];
        if (!over.blocks || over.button || within(layout, button, i) || !over.place.contains(at)) continue;
        const engine::PixelRect r = over.place.bounds();
        bool offers = false;
        for (int j = i + 1; j < static_cast<int>(layout.items.size()); ++j)
            offers = offers || (layout.items[static_cast<std::size_t>(j)].button && within(layout, j, i));
        if (offers || (r.min.x <= 0.0f && r.min.y <= 0.0f && r.max.x >= size.x && r.max.y >= size.y))
            return true;
    }
    return false;
}

// The pressable buttons of the screen as it is now that a touch at their centre does not reach,
// each with what takes the touch instead, unless a dialog is over them.
std::vector<std::string> coveredButtons(engine::World& world, glm::vec2 size) {
    engine::UiView view;
    view.size = size;
    const engine::UiLayout layout = engine::layoutScreen(world, view);
    std::vector<std::string> covered;
    for (int i = 0; i < static_cast<int>(layout.items.size()); ++i) {
        const engine::UiItem& item = layout.items[static_cast<std::size_t>(i)];
        if (!item.button) continue;
        const engine::UiHit hit = engine::hitTest(layout, item.place.centre());
        if (hit.button() != item.button.get() && !underDialog(layout, i, size))
            covered.push_back(item.object->path() + " under " +
                              (hit.item && hit.item->object ? hit.item->object->path() : "nothing"));
    }
    return covered;
}

int pressableCount(engine::World& world) {
    int n = 0;
    for (const engine::UiItem& item : engine::layoutScreen(world, {}).items) n += item.button ? 1 : 0;
    return n;
}

void expectEveryButtonReachable(Play& play, const std::string& screen) {
    SCOPED_TRACE(screen);
    EXPECT_GT(pressableCount(play.world()), 0) << "no button to press";
    for (const glm::vec2 size : kSizes)
        EXPECT_EQ(coveredButtons(play.world(), size), std::vector<std::string>{}) << sizeName(size);
}

TEST(ScreenTaps, EveryPressableButtonOfEveryScreenIsReachable) {
    Play play;
    expectEveryButtonReachable(play, "consent");
    play.run("press PrivacyPolicyController.OnClickContinueButton\nframes 2");
    expectEveryButtonReachable(play, "main menu");
    play.run("press MainMenuScript.exitbtnfun\nframes 1");
    expectEveryButtonReachable(play, "main menu, leaving");
    play.run("press MainMenuScript.nobtn\npress MainMenuScript.playbtnfun\nframes 2");
    expectEveryButtonReachable(play, "character selection");
    play.run("press CharacterSelection.Selected\nframes 2");
    expectEveryButtonReachable(play, "level selection");
    play.run("call SelectionScene.LevelSelectionBtnFun(1)\nframes 41");
    expectEveryButtonReachable(play, "level 1, the alarm ringing");
    play.run("press GameControllerScript.AlarmBtnFun\nwait 5.1");
    expectEveryButtonReachable(play, "playing on foot");
    play.at("Canvas/HUD/PickUpButton").setActive(true); // as the snack's trigger offers it
    expectEveryButtonReachable(play, "a snack offered");
    play.at("Canvas/HUD/PickUpButton").setActive(false);
    play.run("press Dialogues.PauseBTnFun\nad-close\nframes 1");
    expectEveryButtonReachable(play, "paused");
    play.run("press Dialogues.ResumeBtnFUn\ncall Dialogues.complefuun\nad-close\nframes 1");
    expectEveryButtonReachable(play, "level complete");
    play.run("press Dialogues.ReplayBtnFUn\nframes 41");
    play.startLevel(6);
    play.run("teleport Car\nframes 3");
    expectEveryButtonReachable(play, "beside the car");
    play.run("press VehicleController.getIn\nframes 2");
    expectEveryButtonReachable(play, "driving");
    play.at("Canvas/GameComplete").setActive(true); // as the last task of the last level shows it
    expectEveryButtonReachable(play, "what a day");
}

// The play screen's buttons beside an open dialog: the pause button would open a second dialog over
// it (and ask for another ad), Get out would play on under a result. They take a tap again once the
// dialog is closed.
TEST(ScreenTaps, PlayButtonsTakeNoTapBesideAnOpenDialog) {
    struct Case {
        const char* dialog;
        const char* open;
        const char* close;
    };
    const Case cases[] = {
        {"paused", "press Dialogues.PauseBTnFun\nad-close", "press Dialogues.ResumeBtnFUn"},
        {"level complete", "call Dialogues.complefuun\nad-close", "press Dialogues.ReplayBtnFUn\nframes 41"},
        {"what a day", "", ""},
    };
    Play play;
    play.toLevelSelection();
    play.startLevel(1);
    // Looked up each time: Replay loads the scene again.
    auto pausable = [&] { return play.at("Canvas/HUD/PauseButton").get<engine::Button>()->pressable(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        ASSERT_TRUE(pausable());
        if (*c.open)
            play.run(c.open);
        else
            play.at("Canvas/GameComplete").setActive(true); // as the last task of the last level shows it
        play.frames(1);
        EXPECT_FALSE(pausable());
        if (*c.close)
            play.run(c.close);
        else
            play.at("Canvas/GameComplete").setActive(false);
        play.frames(1);
        EXPECT_TRUE(pausable());
    }
    play.startLevel(6);
    play.run("teleport Car\nframes 3\npress VehicleController.getIn\nframes 2\n"
             "call Dialogues.complefuun\nad-close");
    EXPECT_FALSE(play.at("TouchControls/CarControls/GetOutButton").get<engine::Button>()->pressable());
}

// While the game asks whether to leave, the menu behind the question takes no tap: the Settings
// button below the question's box opened the settings over it, on every size.
TEST(ScreenTaps, MenuBehindTheLeaveQuestionTakesNoTap) {
    Play play;
    play.run("press PrivacyPolicyController.OnClickContinueButton\nframes 2\npress "
             "MainMenuScript.exitbtnfun\nframes 1");
    for (const glm::vec2 size : kSizes) {
        SCOPED_TRACE(sizeName(size));
        engine::UiView view;
        view.size = size;
        const engine::UiLayout layout = engine::layoutScreen(play.world(), view);
        for (const engine::UiItem& item : layout.items) {
            if (!item.button || item.object->path().rfind("Canvas/Menu/", 0) != 0) continue;
            EXPECT_NE(engine::hitTest(layout, item.place.centre()).button(), item.button.get())
                << item.object->path();
        }
    }
}

// The front end played by taps alone, on each size.
TEST(ScreenTaps, TapsPlayFromTheConsentScreenToALevel) {
    for (const glm::vec2 size : kSizes) {
        SCOPED_TRACE(sizeName(size));
        Play play;
        play.view = size;
        play.run(
            "tap Canvas/ConsentPanel/ContinueButton\nframes 2\nscene\nexpect find(Menu).active true\n"
            "tap find(PlayButton)\nframes 2\ntap find(SelectButton)\nframes 2\n"
            "tap Canvas/LevelSelection/Level1\nframes 41\nexpect LoadingScript.ischeckloadbar false\n"
            "tap Canvas/HUD/AlarmGroup/AlarmButton\nwait 5.1\nexpect TaskTrigger.touchPannel.active true\n"
            "tap Canvas/HUD/PauseButton\nad-close\nexpect Dialogues.pausePannel.active true");
    }
}

} // namespace
