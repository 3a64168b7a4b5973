#pragma once
// GameManager: the play-state singleton. A plain object that no scene owns; it lives from its first
// use to the end of the run (or to resetRun in tests).
#include <cstdint>
#include <memory>

namespace game {

class GameManager {
public:
    // The single GameManager, created with its start values on the first call.
    static GameManager& Instance();

    bool gameDataInit = false;     // the progress file has been read in this run
    std::int32_t currentLevel = 0; // the level (1 to 10) chosen last

private:
    GameManager() = default;
    friend void resetRun();

    static std::unique_ptr<GameManager> instance;
};

} // namespace game
