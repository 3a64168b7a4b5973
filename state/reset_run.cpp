#include "state/reset_run.h"

#include <vector>

#include "state/game_data_helper.h"
#include "state/game_manager.h"
#include "state/game_save_data.h"

namespace game {
namespace {

// Made on first use, so that the start values kept while the program starts find it.
std::vector<std::function<void()>>& restores() {
    static std::vector<std::function<void()>> all;
    return all;
}

} // namespace

void resetRun() {
    GameManager::instance.reset();
    GameSaveData::instance.reset();
    GameDataHelper::forgetFilePath();
    GameDataHelper::gameLoadData = GameLoadData();
    for (const auto& restore : restores()) restore();
}

void StartValues::addRestore(std::function<void()> restore) {
    restores().push_back(std::move(restore));
}

} // namespace game
