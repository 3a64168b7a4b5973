#pragma once
// Restoring the start values of every static of the game, so that one test process can play
// several runs of the app. The game itself never calls resetRun.
//
// This module resets its own classes (GameManager, GameSaveData, GameDataHelper; the data folder is
// taken again from the engine on the next use). Every other static is defined with its start value,
// once, and a StartValues beside the definitions keeps those values for resetRun:
//
//     int TaskTrigger::counterOftask = 0;
//     engine::Ref<engine::SceneObject> TaskTrigger::boygirlModel;
//     const game::StartValues taskTriggerStarts(TaskTrigger::counterOftask, TaskTrigger::boygirlModel);
//
// It is made while the program starts, after the definitions above it in the same file (the file
// the linker keeps whenever the statics are used), so it keeps what they start with.
#include <functional>

namespace game {

// Resets this module's classes, then restores every kept start value.
void resetRun();

class StartValues {
public:
    template <class... T> explicit StartValues(T&... statics) { (keep(statics), ...); }

private:
    template <class T> static void keep(T& variable) {
        addRestore([&variable, start = T(variable)] { variable = start; });
    }
    static void addRestore(std::function<void()> restore);
};

} // namespace game
