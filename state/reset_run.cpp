/*
 * Destroys the singletons, resets GameDataHelper and then runs the added functions; the next
 * Instance() call builds a fresh object.
 */
#include "state/reset_run.h"

#include <algorithm>
#include <vector>

#include "state/game_data_helper.h"
#include "state/game_manager.h"
#include "state/game_save_data.h"

namespace game {
namespace {

std::vector<void (*)()>& runResets() {
    // Created on first use, so addRunReset works however early it is called.
    static std::vector<void (*)()> resets;
    return resets;
}

} // namespace

void resetRun() {
    GameManager::instance.reset();
    GameSaveData::instance.reset();
    GameDataHelper::forgetFilePath();
    GameDataHelper::gameLoadData = GameLoadData();
    for (auto* fn : runResets()) fn();
}

void addRunReset(void (*fn)()) {
    auto& resets = runResets();
    if (fn && std::find(resets.begin(), resets.end(), fn) == resets.end()) resets.push_back(fn);
}

} // namespace game
