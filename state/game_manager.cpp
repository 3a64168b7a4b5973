/*
 * Creates the one GameManager on first use; later calls return it.
 */
#include "state/game_manager.h"

namespace game {

std::unique_ptr<GameManager> GameManager::instance;

GameManager& GameManager::Instance() {
    if (!instance) instance.reset(new GameManager());
    return *instance;
}

} // namespace game
