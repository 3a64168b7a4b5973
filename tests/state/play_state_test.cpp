// The play state of one run: the singletons are created once and resetRun starts a new run, with the
// other modules' statics back at their start values and the data folder taken afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/services/paths.h"
#include "state/game_data_helper.h"
#include "state/game_manager.h"
#include "state/game_save_data.h"
#include "state/reset_run.h"

namespace {

namespace fs = std::filesystem;

// Statics of another module, as it defines them.
int otherModuleCount = 5;
std::string otherModuleText = "start";
const game::StartValues otherModuleStarts(otherModuleCount, otherModuleText);

TEST(PlayState, ResetRunRestoresEveryStartValue) {
    game::GameManager& manager = game::GameManager::Instance();
    EXPECT_EQ(&game::GameManager::Instance(), &manager);
    manager.gameDataInit = true;
    manager.currentLevel = 4;
    game::GameSaveData::Instance().unlockLevel = 6;
    game::GameSaveData::Instance().vehicleOne = 2;
    otherModuleCount = 7;
    otherModuleText = "played";

    game::resetRun();
    EXPECT_FALSE(game::GameManager::Instance().gameDataInit);
    EXPECT_EQ(game::GameManager::Instance().currentLevel, 0);
    EXPECT_EQ(game::GameSaveData::Instance().unlockLevel, 1);
    EXPECT_EQ(game::GameSaveData::Instance().vehicleOne, 1);
    EXPECT_EQ(otherModuleCount, 5);
    EXPECT_EQ(otherModuleText, "start");
}

TEST(PlayState, TheDataFolderIsTakenOnFirstUseForTheWholeRun) {
    std::string pattern = (fs::temp_directory_path() / "play-state-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name from
    // here on.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path first = fs::path(pattern) / "first", second = fs::path(pattern) / "second";

    engine::setDataFolder(first);
    // An earlier use may have fixed another folder; the reset lets the next GetFilePath take
    // first.
    game::resetRun();
    EXPECT_EQ(game::GameDataHelper::GetFilePath(), (first / "GameDataFile.bin").string());
    engine::setDataFolder(second);
    // The call before setDataFolder(second) already fixed first, so the new folder waits for the
    // next reset.
    EXPECT_EQ(game::GameDataHelper::GetFilePath(), (first / "GameDataFile.bin").string());
    game::resetRun();
    EXPECT_EQ(game::GameDataHelper::GetFilePath(), (second / "GameDataFile.bin").string());
    fs::remove_all(pattern);
}

} // namespace
