// Everything a player reads or presses stays on the view at phone and desktop sizes: no button or
// text of any screen runs off an edge, also while it moves (the alarm button shakes), and no text
// wraps to more lines than its rect holds, and none lies under a banner ad. Texts are measured with
// the game's own font. The stage
// the students stand on runs to the foot of every view, so no sky shows under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/player/ui/ad_screen.h"
#include "engine/ads/networks.h"
#include "engine/core/world.h"
#include "engine/media/camera.h"
#include "engine/media/shape.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui.h"
#include "level/task_hint_text.h"
#include "level/text_changer_script.h"
#include "play_fixture.h"
#include "tests/fixtures/game_font.h"

namespace {

using e2e::Play;

const glm::vec2 kSizes[] = {{1280, 720}, {720, 1280}, {2340, 1080}, {844, 390}};

std::string sizeName(glm::vec2 s) {
    return std::to_string(static_cast<int>(s.x)) + "x" + std::to_string(static_cast<int>(s.y));
}

bool inside(const engine::PixelRect& r, glm::vec2 size) {
    return r.min.x >= -0.5f && r.min.y >= -0.5f && r.max.x <= size.x + 0.5f && r.max.y <= size.y + 0.5f;
}

bool overlap(const engine::PixelRect& a, const engine::PixelRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The buttons and texts drawn now that reach past the view's edges or under a banner shown now, and
// the texts taller than their rect. A text is drawn upright round its rect's centre, wrapped at the
// rect's width, as the players draw it.
std::vector<std::string> misfits(engine::World& world, glm::vec2 size) {
    engine::UiView view;
    view.size = size;
    const engine::UiLayout layout = engine::layoutScreen(world, view);
    std::vector<engine::PixelRect> banners;
    for (const auto& banner : world.adNetworks().bannersOnScreen())
        banners.push_back(player::bannerStrip(size, banner.position == engine::AdPosition::Bottom));
    const auto underABanner = [&](const engine::PixelRect& r) {
        return std::any_of(banners.begin(), banners.end(), [&](const auto& b) { return overlap(r, b); });
    };
    std::vector<std::string> found;
    for (const engine::UiItem& item : layout.items) {
        const auto* text = item.object->get<engine::Text>();
        const auto* button = item.object->get<engine::Button>();
        const engine::PixelRect rect = item.place.rect;
        if (button && !inside(item.place.bounds(), size)) found.push_back(item.object->path() + " runs off");
        if (button && underABanner(item.place.bounds()))
            found.push_back(item.object->path() + " under a banner");
        std::string shown;
        float fontSize = 0.0f;
        if (text && text->enabled()) {
            shown = text->text;
            fontSize = text->fontSize;
        } else if (button && item.object->childCount() == 0) {
            shown = button->label;
            fontSize = button->labelSize;
        }
        if (shown.empty()) continue;
        const float pixels = fontSize * layout.scale;
        const glm::vec2 extent = fixture::gameFont().measure(shown, pixels, std::max(rect.size().x, pixels));
        const glm::vec2 centre = item.place.centre();
        if (!inside({centre - extent * 0.5f, centre + extent * 0.5f}, size))
            found.push_back(item.object->path() + " text runs off");
        if (underABanner({centre - extent * 0.5f, centre + extent * 0.5f}))
            found.push_back(item.object->path() + " text under a banner");
        if (extent.y > rect.size().y + 0.5f)
            found.push_back(item.object->path() + " text taller than its rect");
    }
    return found;
}

// Every size, for `seconds` of play (0: this frame only), sampled every tenth frame.
void expectOnView(Play& play, const std::string& screen, double seconds = 0.0) {
    SCOPED_TRACE(screen);
    for (int frame = 0;; frame += 10) {
        for (const glm::vec2 size : kSizes)
            EXPECT_EQ(misfits(play.world(), size), std::vector<std::string>{})
                << sizeName(size) << " at frame " << frame;
        if (frame >= seconds * 60) break;
        play.frames(10);
    }
}

// Each of `texts` written into `label` in turn, on every size.
void expectEachFits(Play& play, engine::Text& label, const std::vector<std::string>& texts) {
    const std::string kept = label.text;
    for (const std::string& text : texts) {
        label.text = text;
        expectOnView(play, "\"" + text + "\"");
    }
    label.text = kept;
}

TEST(ScreenFit, NothingToReadOrPressRunsOffTheView) {
    Play play;
    play.frames(60); // the banner's ad loaded
    expectOnView(play, "consent");
    play.run("press PrivacyPolicyController.OnClickContinueButton\nframes 2");
    expectOnView(play, "main menu");
    play.run("press MainMenuScript.exitbtnfun\nframes 1");
    expectOnView(play, "main menu, leaving");
    play.run("press MainMenuScript.nobtn\npress MainMenuScript.playbtnfun\nframes 60");
    expectOnView(play, "character selection");
    play.run("press CharacterSelection.Selected\nframes 2");
    expectOnView(play, "level selection");
    play.run("call SelectionScene.LevelSelectionBtnFun(1)\nframes 41");
    // Both ends of the shake and back.
    expectOnView(play, "level 1, the alarm ringing", 7.0);
    play.run("press GameControllerScript.AlarmBtnFun\nwait 5.1");
    expectOnView(play, "playing on foot");
    // Every task's hint and every level's objective line, as long as they come.
    auto& hint = *play.at("Canvas/HUD/TaskHint").get<game::TaskHintText>();
    expectEachFits(play, *hint.label, hint.hints);
    auto& objective = *play.at("Canvas/HUD/Objective").get<game::TextChangerScript>();
    expectEachFits(play, *objective.shownLine, objective.numberofStrings);
    play.at("Canvas/HUD/PickUpButton").setActive(true);
    expectOnView(play, "a snack offered");
    play.at("Canvas/HUD/PickUpButton").setActive(false);
    play.run("press Dialogues.PauseBTnFun\nad-close\nframes 1");
    expectOnView(play, "paused");
    play.run("press Dialogues.ResumeBtnFUn\ncall Dialogues.complefuun\nad-close\nframes 1");
    expectOnView(play, "level complete");
    play.run("press Dialogues.ReplayBtnFUn\nframes 41");
    play.startLevel(6);
    play.run("teleport Car\nframes 3\npress VehicleController.getIn\nframes 2");
    expectOnView(play, "driving");
    play.at("Canvas/GameComplete").setActive(true);
    expectOnView(play, "what a day");
}

// Held sideways, a phone shows the settings in two columns, in little more than half its height,
// without anything overlapping or running off; held upright, the one column comes back.
TEST(ScreenFit, TheSettingsTakeTwoColumnsOnAPhoneHeldSideways) {
    struct Case {
        const char* name;
        const char* open;
    } const cases[] = {
        {"from the main menu", "press SettingsMenu.open\nframes 1"},
        {"from the pause panel",
         "press MainMenuScript.playbtnfun\nframes 2\npress CharacterSelection.Selected\nframes 2\n"
         "call SelectionScene.LevelSelectionBtnFun(2)\nframes 41\npress Dialogues.PauseBTnFun\nframes 1\n"
         "press SettingsMenu.open\nframes 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play play;
        play.run("press PrivacyPolicyController.OnClickContinueButton\nframes 2");
        play.run(c.open);
        const auto panelOn = [&](glm::vec2 size) {
            play.world().setViewSize(size.x, size.y);
            play.frames(1);
            engine::UiView view;
            view.size = size;
            const engine::UiLayout layout = engine::layoutScreen(play.world(), view);
            const engine::UiItem* panel = layout.find(*play.world().find("SettingsPanel"));
            if (!panel) throw std::runtime_error("no settings panel on screen");
            EXPECT_EQ(misfits(play.world(), size), std::vector<std::string>{}) << sizeName(size);
            std::vector<engine::PixelRect> pressable;
            for (const engine::UiItem& item : layout.items)
                if (item.button && item.object->path().starts_with(panel->object->path() + "/"))
                    pressable.push_back(item.place.rect);
            for (std::size_t i = 0; i < pressable.size(); ++i)
                for (std::size_t j = i + 1; j < pressable.size(); ++j) {
                    const engine::PixelRect &a = pressable[i], &b = pressable[j];
                    EXPECT_FALSE(a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y &&
                                 b.min.y < a.max.y)
                        << sizeName(size) << ": two buttons overlap";
                }
            return panel->place.rect;
        };
        const engine::PixelRect sideways = panelOn({844, 390});
        EXPECT_LE(sideways.size().y, 0.66f * 390) << "the settings fill the height";
        EXPECT_GT(sideways.size().x, 2.5f * sideways.size().y) << "two columns";
        const engine::PixelRect upright = panelOn({390, 844});
        EXPECT_LT(upright.size().x, upright.size().y * 1.3f) << "one column";
    }
}

// The first screen of the game: while the alarm rings at the foot of the waking scene, the
// objective line being typed is not under it, on any size.
TEST(ScreenFit, TheObjectiveLineKeepsClearOfTheRingingAlarm) {
    Play play;
    play.run(
        "press PrivacyPolicyController.OnClickContinueButton\nframes 2\npress MainMenuScript.playbtnfun\n"
        "frames 2\npress CharacterSelection.Selected\nframes 2\n"
        "call SelectionScene.LevelSelectionBtnFun(1)\nframes 41\nwait 4");
    ASSERT_TRUE(play.at("Canvas/HUD/AlarmGroup/AlarmButton").activeInHierarchy());
    ASSERT_FALSE(play.at("Canvas/HUD/Objective/Line").get<engine::Text>()->text.empty());
    for (const glm::vec2 size : kSizes) {
        engine::UiView view;
        view.size = size;
        const engine::UiLayout layout = engine::layoutScreen(play.world(), view);
        const engine::UiItem* line = layout.find(play.at("Canvas/HUD/Objective/Line"));
        const engine::UiItem* alarm = layout.find(play.at("Canvas/HUD/AlarmGroup/AlarmButton"));
        ASSERT_TRUE(line && alarm);
        const engine::PixelRect a = line->place.bounds(), b = alarm->place.bounds();
        EXPECT_FALSE(a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y)
            << sizeName(size);
    }
}

// An upright phone's view looks far down: the character selection's stage must reach the foot of it.
TEST(ScreenFit, TheCharacterStageReachesTheFootOfEveryView) {
    Play p;
    p.run("press PrivacyPolicyController.OnClickContinueButton\nframes 2\npress "
          "MainMenuScript.playbtnfun\nframes 2");
    const engine::SceneObject& camera = p.at("Camera");
    const engine::SceneObject& stage = p.at("Stage");
    const engine::Vec3 size = stage.get<engine::Shape>()->size;
    for (const glm::vec2 view : {glm::vec2{390, 844}, glm::vec2{720, 1280}, glm::vec2{1280, 720}}) {
        SCOPED_TRACE(sizeName(view));
        // The ray through the middle of the view's bottom edge, down to the ground.
        const float half = 0.5f * engine::shownFieldOfView(engine::lensOf(camera), view.x / view.y);
        const engine::Vec3 down =
            camera.rotation() * glm::normalize(engine::Vec3{0.0f, -std::tan(glm::radians(half)), 1.0f});
        ASSERT_LT(down.y, 0.0f);
        const engine::Vec3 ground = camera.position() + down * (-camera.position().y / down.y);
        EXPECT_LE(std::abs(ground.x - stage.position().x), 0.5f * size.x);
        EXPECT_LE(std::abs(ground.z - stage.position().z), 0.5f * size.z) << "ground at z " << ground.z;
    }
}

} // namespace
