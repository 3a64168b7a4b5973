/*
 * Creates the progress record on first use; later calls return it.
 */
#include "state/game_save_data.h"

namespace game {

std::unique_ptr<GameSaveData> GameSaveData::instance;

GameSaveData& GameSaveData::Instance() {
    if (!instance) instance.reset(new GameSaveData());
    return *instance;
}

} // namespace game
