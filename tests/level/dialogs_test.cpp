// The result and pause dialogs: Next's unlock and save, Replay, Home, pause and resume, the
// after-game-play ad, and the per-frame rule for the touch panels and the map display.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ads/ads_sdk.h"
#include "engine/ads/networks.h"
#include "engine/media/audio_source.h"
#include "state/game_data_helper.h"
#include "state/game_manager.h"
#include "state/game_save_data.h"
#include "state/progress_codec.h"
#include "tests/level/gameplay_fixture.h"

namespace leveltest {
namespace {

namespace fs = std::filesystem;
using game::GameManager;
using game::GameSaveData;

// Gives the tests the saved progress as it stands on disk, separate from the values held in
// memory, and the source of the click sound.
class Dialogs : public GameplayTest {
protected:
    fs::path progressFile() const { return game::GameDataHelper::GetFilePath(); }
    // Reads the file in binary mode and decodes it with the game's own codec. A file that cannot
    // be opened gives an empty result, so a save that did not happen is told apart from one with
    // the wrong content.
    std::optional<game::ProgressValues> storedProgress() const {
        std::ifstream in(progressFile(), std::ios::binary);
        if (!in) return std::nullopt;
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        return game::decodeProgress(bytes).values;
    }
    // Looked up on every call, so that after a reload it follows the current cast.
    engine::AudioSource& click() const { return *cast.click->get<engine::AudioSource>(); }
};

// Next raises the unlocked level by one when the level just played equals the highest unlocked
// one, and writes the file at once. Replaying level 3 with 5 unlocked changes nothing and writes
// nothing; finishing level 5 with 5 unlocked gives 6.
TEST_F(Dialogs, NextUnlocksOnlyAfterTheHighestUnlockedLevelAndSavesAtOnce) {
    struct Row {
        int currentLevel, unlockLevel, unlockedAfter;
        bool saved;
    };
    // The last row goes past the ten buttons: after level 10 the stored value is 11, which leaves
    // all ten enabled and no lock visible.
    for (const Row row : {Row{3, 5, 5, false}, Row{5, 5, 6, true}, Row{10, 10, 11, true}}) {
        SCOPED_TRACE("level " + std::to_string(row.currentLevel) + " with " +
                     std::to_string(row.unlockLevel) + " unlocked");
        load(0);
        // With the file gone beforehand, its existence after the press shows whether this press
        // saved.
        fs::remove(progressFile());
        GameManager::Instance().currentLevel = row.currentLevel;
        GameSaveData::Instance().unlockLevel = row.unlockLevel;
        cast.dialogues->complefuun();
        cast.levelComplete2->setActive(true);
        cast.levelSelection23->setActive(false);
        // Stopped so that a playing click afterwards can only come from the button under test.
        click().stop();
        log.clear();

        cast.dialogues->NextBTnFUn();

        EXPECT_TRUE(click().isPlaying());
        EXPECT_EQ(GameSaveData::Instance().unlockLevel, row.unlockedAfter);
        EXPECT_EQ(fs::exists(progressFile()), row.saved);
        if (row.saved) {
            // Stops the test here if nothing could be read, because the next line dereferences the
            // result.
            ASSERT_TRUE(storedProgress());
            EXPECT_EQ(storedProgress()->unlockLevel, row.unlockedAfter);
        }
        EXPECT_TRUE(log.contains("vedio Adds"));
        EXPECT_FALSE(cast.levelCompleted->activeSelf());
        EXPECT_FALSE(cast.levelComplete2->activeSelf());
        EXPECT_TRUE(cast.levelSelection23->activeSelf());
        for (int level = 1; level <= 10; ++level) {
            SCOPED_TRACE("button " + std::to_string(level));
            // Levels count from 1 and the arrays from 0, so level 6 is index 5. A button and its
            // lock are opposites: with 6 unlocked, buttons 1 to 6 are enabled and locks 7 to 10
            // are visible.
            EXPECT_EQ(cast.levelButtons[std::size_t(level - 1)]->enabled(), level <= row.unlockedAfter);
            EXPECT_EQ(cast.locks[std::size_t(level - 1)]->activeSelf(), level > row.unlockedAfter);
        }
    }
}

// A save that fails must not cost the player the unlock for this session: the value in memory
// rises to 6 and the selection opens as usual.
TEST_F(Dialogs, AFailedSaveIsLoggedAndTheUnlockKept) {
    fs::remove_all(dataDir);
    { std::ofstream blocker(dataDir); } // the data folder is now a file: no save can land
    GameManager::Instance().currentLevel = 5;
    GameSaveData::Instance().unlockLevel = 5;
    cast.dialogues->complefuun();
    log.clear();

    cast.dialogues->NextBTnFUn();

    const auto& lines = log.lines();
    // Counts error lines with the fixed prefix and some text after it, so a message without a
    // reason does not count.
    const auto errors = std::count_if(lines.begin(), lines.end(), [](const engine::LogLine& l) {
        return l.level == engine::LogLevel::Error && l.text.starts_with("Progress not saved: ") &&
               l.text.size() > std::string("Progress not saved: ").size();
    });
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(GameSaveData::Instance().unlockLevel, 6);
    EXPECT_TRUE(cast.levelSelection23->activeSelf());
    EXPECT_TRUE(cast.levelButtons[5]->enabled());
    // Removes the blocking file so that the path is free for a folder again.
    fs::remove(dataDir);
}

// Level 4 starts with the task counter at 9. The test moves it on to 11 first, so finding 9 at the
// end shows that the level was set up again.
TEST_F(Dialogs, ReplaySetsTheSameLevelUpAgainThroughTheLoadingBar) {
    startLevel(4);
    game::SelectionScene::levelNum = 4;
    GameManager::Instance().currentLevel = 4;
    game::TaskTrigger::counterOftask = 11;
    cast.dialogues->complefuun();
    cast.levelComplete2->setActive(true);
    click().stop();

    cast.dialogues->ReplayBtnFUn();

    EXPECT_TRUE(click().isPlaying());
    EXPECT_FALSE(cast.levelCompleted->activeSelf());
    EXPECT_FALSE(cast.levelComplete2->activeSelf());
    EXPECT_TRUE(cast.loadPannel->activeSelf());
    EXPECT_EQ(GameManager::Instance().currentLevel, 4);
    // The loading panel is visible right after the press, and these 40 frames are enough for it to
    // finish and for the set-up to run.
    frames(40);
    EXPECT_FALSE(cast.loadPannel->activeSelf());
    EXPECT_EQ(game::TaskTrigger::counterOftask, 9);
}

TEST_F(Dialogs, HomeHidesThePanelsAndLoadsTheMainMenu) {
    cast.dialogues->complefuun();
    cast.levelComplete2->setActive(true);
    click().stop();
    cast.dialogues->HomeBtnFUn();
    EXPECT_TRUE(click().isPlaying());
    // The panels are checked before the next frame because the cast belongs to the scene that is
    // about to be left.
    EXPECT_FALSE(cast.levelCompleted->activeSelf());
    EXPECT_FALSE(cast.levelComplete2->activeSelf());
    EXPECT_EQ(world.currentScene()->name(), "GamePlay") << "the load is applied at the end of the frame";
    frames(1);
    EXPECT_EQ(world.currentScene()->name(), "MainMenu");
}

// Each row is one frame. The map is hidden when both the result and the level selection panels are
// open; the touch panels are hidden when the result or the pause panel is open, whatever the
// selection does.
TEST_F(Dialogs, TheMapIsHiddenOnlyWhileTheResultAndLevelSelectionPanelsAreBothOpen) {
    struct Frame {
        bool levelCompleted, levelSelection, pause;
        bool map,
            touchHidden; // after the frame; another part hid the map and showed the touch panels before it
    };
    const Frame steps[] = {
        {false, true, false, true, false},  {true, false, false, true, true},
        {true, true, false, false, true},   {true, true, false, false, true},
        {false, false, true, true, true},   {false, true, true, true, true},
        {false, false, false, true, false},
    };
    int n = 0;
    for (const Frame& f : steps) {
        SCOPED_TRACE("frame " + std::to_string(++n));
        cast.levelCompleted->setActive(f.levelCompleted);
        cast.levelSelection23->setActive(f.levelSelection);
        cast.pausePannel->setActive(f.pause);
        // Put into the opposite of the expected state, so the rule has to write the map in every
        // frame, both to show and to hide it. Rows 3 and 4 have the same panels to prove that a
        // repeated state is applied again.
        cast.map->setActive(!f.map);
        cast.touchPannel->setActive(true);
        cast.carTouchPannel->setActive(true);
        frames(1);
        EXPECT_EQ(cast.map->activeSelf(), f.map);
        EXPECT_EQ(cast.touchPannel->activeSelf(), !f.touchHidden);
        EXPECT_EQ(cast.carTouchPannel->activeSelf(), !f.touchHidden);
    }
}

// Pausing hides the car's touch panel, and resuming shows the on-foot panel even though the player
// is still driving. The car's own panel stays hidden.
TEST_F(Dialogs, PauseWhileDrivingThenResumeBringsBackOnlyTheOnFootPanel) {
    cast.carCamera->setActive(true);
    cast.touchPannel->setActive(false);
    cast.carTouchPannel->setActive(true);
    // Lets the per-frame rule switch to the driving controls before the pause.
    frames(1);
    click().stop();

    cast.dialogues->PauseBTnFun();
    EXPECT_TRUE(cast.pausePannel->activeSelf());
    frames(1);
    EXPECT_FALSE(cast.carTouchPannel->activeSelf());
    cast.carTouchPannel->setActive(true); // shown by another part: hidden again the next frame
    frames(1);
    EXPECT_FALSE(cast.carTouchPannel->activeSelf());

    cast.dialogues->ResumeBtnFUn();
    EXPECT_FALSE(cast.pausePannel->activeSelf());
    EXPECT_TRUE(cast.touchPannel->activeSelf());
    // Several frames, to show that the state after resuming is stable and nothing brings the car
    // panel back later.
    frames(3);
    EXPECT_TRUE(cast.touchPannel->activeSelf());
    EXPECT_FALSE(cast.carTouchPannel->activeSelf());
    EXPECT_TRUE(cast.carControll->activeSelf()) << "still driving";
    EXPECT_FALSE(click().isPlaying()) << "pause and resume play no click";
}

// Two completions and one pause make three requests, hence three warnings. The missing manager
// must not keep the panels from opening.
TEST_F(Dialogs, WithoutAnAdManagerTheAdIsSkippedWithAWarning) {
    log.clear();
    cast.dialogues->complefuun();
    cast.dialogues->complefuun();
    cast.dialogues->PauseBTnFun();
    const auto texts = log.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "No ad manager: the after-game-play ad is skipped"), 3);
    EXPECT_TRUE(cast.levelCompleted->activeSelf());
    EXPECT_TRUE(cast.pausePannel->activeSelf());
}

TEST_F(Dialogs, EachPauseAndEachCompletionAsksForTheAfterGamePlayAd) {
    world.createObject("AdsManager").add<game::AdsSDK>();
    frames(60); // the networks fill their first loads
    // Counts in the journal from its beginning, so the results are running totals: 1 after the
    // pause and 2 after the completion.
    auto videoShows = [&] {
        const auto texts = world.adNetworks().journalTexts();
        return std::count_if(texts.begin(), texts.end(),
                             [](const std::string& t) { return t.starts_with("show video"); });
    };
    cast.dialogues->PauseBTnFun();
    EXPECT_EQ(videoShows(), 1);
    frames(120); // the ad closes itself and the network loads again
    cast.dialogues->complefuun();
    EXPECT_EQ(videoShows(), 2);
}

} // namespace
} // namespace leveltest
