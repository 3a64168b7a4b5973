#pragma once
// Restoring the start values of every static of the game, so that one test process can play
// several runs of the app. The game itself never calls resetRun.
//
// This module resets its own classes (GameManager, GameSaveData, GameDataHelper; the data folder is
// taken again from the engine on the next use). Every other module that owns statics registers one
// function that restores them:
//
//     void registerLevelResets() { game::addRunReset(&TaskTrigger::resetStatics); }
//
// called once at start-up by the app and by that module's tests. Do not register from a static
// initialiser: an object file of a static library that nothing else references is dropped by the
// linker, and its initialiser with it. Registering the same function twice is harmless.

namespace game {

// Resets this module's classes, then calls every registered reset in the order they were added.
void resetRun();

// Adds a reset for resetRun to call; a function already registered is not added again.
void addRunReset(void (*fn)());

} // namespace game
