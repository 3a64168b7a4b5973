// The level selection as the players draw it: a level that can be chosen is a bright tile standing
// off the screen; a locked one is a flat slate tile with a padlock, and nothing there takes a press.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "app/player/ui/draw_list.h"
#include "app/player/ui/overlay.h"
#include "engine/ui/ui.h"
#include "play_fixture.h"
#include "tests/fixtures/game_font.h"

namespace {

// What is drawn inside one tile's rect.
struct Tile {
    int bright = 0;  // vertices of a strong colour (the open tile's green)
    int padlock = 0; // vertices in the padlock's colour
    bool pressable = false;
};

TEST(LevelTiles, LockedLevelsLookLockedAndTheOpenOnesInviting) {
    e2e::Play play;
    play.toLevelSelection(); // a first launch: level 1 open, 2 to 10 locked
    player::Overlay overlay;
    player::DrawList list{fixture::gameFont()};
    overlay.draw(play.world(), {1280, 720}, list);
    const glm::vec4 lockColour = play.at("Canvas/LevelSelection/Level2/Lock").get<engine::LockIcon>()->colour;
    auto byte = [](float c) { return static_cast<int>(std::lround(c * 255.0f)); };
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string path = "Canvas/LevelSelection/Level" + std::to_string(level);
        const auto item = std::find_if(overlay.layout().items.begin(), overlay.layout().items.end(),
                                       [&](const engine::UiItem& i) { return i.object->path() == path; });
        ASSERT_NE(item, overlay.layout().items.end());
        const engine::PixelRect r = item->place.rect;
        Tile tile;
        for (const player::UiVertex& v : list.vertices()) {
            if (v.x < r.min.x || v.x > r.max.x || v.y < r.min.y || v.y > r.max.y || v.rgba[3] < 200) continue;
            const auto [lo, hi] = std::minmax({v.rgba[0], v.rgba[1], v.rgba[2]});
            tile.bright += hi - lo > 100;
            tile.padlock += v.rgba[0] == byte(lockColour.r) && v.rgba[1] == byte(lockColour.g) &&
                            v.rgba[2] == byte(lockColour.b);
        }
        for (const auto& t : overlay.targets()) tile.pressable |= t.button->object().path() == path;
        const bool open = level == 1;
        EXPECT_EQ(tile.pressable, open);
        EXPECT_EQ(tile.bright > 0, open);
        EXPECT_EQ(tile.padlock > 0, !open);
    }
}

// A tap on a locked tile (through the hit test a finger takes) shakes it and says which level
// unlocks it, for a while; no tile changes whether it can be chosen.
TEST(LevelTiles, ALockedTileAnswersATapWithAShakeAndALine) {
    e2e::Play play;
    play.toLevelSelection(); // level 1 open, 2 to 10 locked
    auto enabled = [&](int level) {
        return play.at(("Canvas/LevelSelection/Level" + std::to_string(level)).c_str())
            .get<engine::Button>()
            ->enabled();
    };
    play.run("tap Canvas/LevelSelection/Level4\nframes 2");
    EXPECT_EQ(play.value("find(LockedLine).text").as<std::string>(), "Finish level 3 to unlock level 4");
    EXPECT_NE(play.at("Canvas/LevelSelection/Level4").localPosition().x, 0.0f) << "the tile does not shake";
    EXPECT_EQ(play.at("Canvas/LevelSelection/Level5").localPosition().x, 0.0f);
    play.run("wait 0.5");
    EXPECT_EQ(play.at("Canvas/LevelSelection/Level4").localPosition().x, 0.0f) << "the shake does not settle";
    play.run("tap Canvas/LevelSelection/Level10\nwait 1");
    EXPECT_EQ(play.value("find(LockedLine).text").as<std::string>(), "Finish level 9 to unlock level 10");
    play.run("wait 1"); // the first line's time is up, the second's not yet
    EXPECT_TRUE(play.at("Canvas/LevelSelection/LockedLine").activeSelf());
    play.run("wait 1");
    EXPECT_FALSE(play.at("Canvas/LevelSelection/LockedLine").activeSelf());

    for (int level = 1; level <= 10; ++level) EXPECT_EQ(enabled(level), level == 1) << "level " << level;
    EXPECT_EQ(play.value("GameSaveData.unlockLevel").as<int>(), 1);
    EXPECT_FALSE(play.at("Canvas/LoadingPanel").activeSelf());
    play.run("tap Canvas/LevelSelection/Level1\nframes 1");
    EXPECT_TRUE(play.at("Canvas/LoadingPanel").activeSelf());
}

} // namespace
