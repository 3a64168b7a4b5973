// What an open panel leaves of the play screen behind it: nothing to act on and nothing that points
// the way. Level 6 starts beside the car, which offers Get in (and, driven, Get out); the next
// task's marker stands up ahead. Each panel that can open over play is opened, the screen drawn as
// the players draw it, and behind the panel no action button is drawn or takes a touch, no part of
// the marker (glow, ring, beam, beacon) is shown and no stick is live (the screen pins show only
// while one is).
#include <gtest/gtest.h>

#include <string>

#include "app/player/ui/draw_list.h"
#include "app/player/ui/overlay.h"
#include "engine/input/joystick.h"
#include "play_fixture.h"
#include "tests/fixtures/game_font.h"

namespace {

struct Panel {
    const char* name;
    const char* open; // scenario lines; empty: the panel is shown directly (nothing in play opens it)
    bool driving;
};

const char* const kActionButtons[] = {"Canvas/HUD/GetInButton", "Canvas/HUD/PickUpButton",
                                      "TouchControls/CarControls/GetOutButton"};

TEST(Panels, LeaveNothingOfThePlayScreenBehindThem) {
    const Panel panels[] = {
        {"LevelComplete", "call Dialogues.complefuun", false},
        {"LevelComplete", "call Dialogues.complefuun", true},
        {"LevelComplete2", "", false},
        {"PausePanel", "press Dialogues.PauseBTnFun", false},
        {"PausePanel", "press Dialogues.PauseBTnFun", true},
        {"SettingsPanel", "press Dialogues.PauseBTnFun\npress SettingsMenu.open", true},
        {"GameComplete", "", false},
        {"LevelSelection", "call Dialogues.complefuun\npress Dialogues.NextBTnFUn", false},
        {"LoadingPanel", "call SelectionScene.LevelSelectionBtnFun(6)\nframes 5", false},
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(std::string(p.name) + (p.driving ? ", driving" : ""));
        e2e::Play play;
        play.toLevelSelection();
        play.startLevel(6);
        play.run(p.driving ? "teleport Car\nframes 3\npress VehicleController.getIn\nframes 2"
                           : "teleport Car\nframes 3");
        const std::string offered = p.driving ? kActionButtons[2] : kActionButtons[0];
        player::Overlay overlay;
        player::DrawList list{fixture::gameFont()};
        overlay.draw(play.world(), {1280, 720}, list);
        ASSERT_NE(overlay.layout().find(play.at(offered.c_str())), nullptr) << "not offered before the panel";
        const int task = play.value("TaskTrigger.counterOftask").as<int>();
        engine::SceneObject& marker = *play.value("TaskTrigger.taskIndication[" + std::to_string(task) + "]")
                                           .as<engine::SceneObject*>();
        ASSERT_TRUE(marker.child(0).activeInHierarchy()) << "the marker is not up before the panel";

        if (*p.open)
            play.run(p.open);
        else
            play.at((std::string("Canvas/") + p.name).c_str()).setActive(true);
        play.frames(2);
        ASSERT_TRUE(play.at((std::string("Canvas/") + p.name).c_str()).activeInHierarchy());
        list.clear();
        overlay.draw(play.world(), {1280, 720}, list);
        for (const char* button : kActionButtons)
            EXPECT_EQ(overlay.layout().find(play.at(button)), nullptr) << button << " left behind the panel";
        for (std::size_t i = 0; i < marker.childCount(); ++i)
            EXPECT_FALSE(marker.child(i).activeInHierarchy()) << marker.child(i).path() << " shows";
        EXPECT_TRUE(engine::liveJoysticks(play.world()).empty());
        // Beside a result the task's hint would send the player on to a task that is not asked.
        const std::string name = p.name;
        if (name.starts_with("LevelComplete") || name == "GameComplete") {
            EXPECT_EQ(play.at("Canvas/HUD/TaskHint").get<engine::Text>()->text, "")
                << "the hint beside the result";
        }
    }
}

// The walking stick is drawn only while it moves what the view follows: on foot and driving, not in
// a cut scene seen from a fixed camera, where the panel stays up but the stick moves nothing.
TEST(Panels, TheStickIsDrawnOnlyWhileItSteersWhatTheViewFollows) {
    struct Case {
        const char* name;
        int level;
        const char* play;
        bool drawn;
    } const cases[] = {
        {"on foot", 1, "", true},
        {"the shower", 1, "walk-to task\nwait 0.1\nwalk-to task\nwait 0.5", false},
        {"driving", 6, "teleport Car\nframes 3\npress VehicleController.getIn\nframes 2", true},
        {"the bus ride", 2,
         "call GameControllerScript.ChangeClothFun\nwait 1\ncall GameControllerScript.BusCutSceneFun\nwait 1",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::Play play;
        play.toLevelSelection();
        play.startLevel(c.level);
        if (*c.play) play.run(c.play);
        ASSERT_FALSE(engine::liveJoysticks(play.world()).empty()) << "a stick is live";
        player::Overlay overlay;
        player::DrawList list{fixture::gameFont()};
        overlay.draw(play.world(), {1280, 720}, list);
        EXPECT_EQ(!overlay.sticks().empty(), c.drawn);
    }
}

} // namespace
