#pragma once
// GameSaveData: the progress record. One instance is in use for the whole run; the progress loader
// replaces its values with the stored ones, the progress saver writes it out.
#include <cstdint>
#include <memory>

namespace game {

// The game's levels are 1 to kLevelCount.
inline constexpr std::int32_t kLevelCount = 10;

class GameSaveData {
public:
    // The record in use, created with the defaults the first time the class is used.
    static GameSaveData& Instance();

    std::int32_t unlockLevel = 1; // the highest unlocked level
    std::int32_t vehicleOne = 1;  // stored and loaded with the record, read by nobody else

private:
    GameSaveData() = default;
    friend void resetRun();

    static std::unique_ptr<GameSaveData> instance;
};

} // namespace game
