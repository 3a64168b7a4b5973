#pragma once
// GameDataHelper: the static entry points of the progress file (path, load, save).
// LoadProgress is called once per run by the level selection; SaveProgess by the result dialog's
// Next button after it unlocked a level. Both report failure; the caller logs it and goes on.
#include <string>

#include "state/game_load_data.h"

namespace game {

class GameDataHelper {
public:
    static GameLoadData gameLoadData;

    // The app's private data folder, taken from the engine the first time the class is used.
    static const std::string& filePath();

    // filePath joined with "GameDataFile.bin".
    static std::string GetFilePath();

    static ProgressResult LoadProgress();
    static ProgressResult SaveProgess();

private:
    friend void resetRun();
    static void forgetFilePath();
};

} // namespace game
