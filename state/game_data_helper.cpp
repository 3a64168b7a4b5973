/*
 * Works out the progress file's path on first use and passes loads and saves to one shared
 * GameLoadData.
 */
#include "state/game_data_helper.h"

#include <filesystem>
#include <optional>

#include "engine/services/paths.h"
#include "state/game_save_data.h"

namespace game {
namespace {

// Empty means the engine has not been asked for the folder yet.
std::optional<std::string>& filePathValue() {
    static std::optional<std::string> value;
    return value;
}

} // namespace

// Load and save must share this object: it remembers a file that failed to load, so the next save
// sets that file aside first.
GameLoadData GameDataHelper::gameLoadData;

const std::string& GameDataHelper::filePath() {
    auto& value = filePathValue();
    if (!value) value = engine::dataFolder().string();
    return *value;
}

// The next filePath() call asks the engine again; references it returned earlier end here.
void GameDataHelper::forgetFilePath() {
    filePathValue().reset();
}

std::string GameDataHelper::GetFilePath() {
    return (std::filesystem::path(filePath()) / "GameDataFile.bin").string();
}

ProgressResult GameDataHelper::LoadProgress() {
    return gameLoadData.DeserializeData<GameSaveData>(GetFilePath());
}

ProgressResult GameDataHelper::SaveProgess() {
    return gameLoadData.SerializeData(GetFilePath(), GameSaveData::Instance());
}

} // namespace game
