/*
 * Registers two groups of named values, each entry pairing a name with a lambda that calls
 * Instance() when it runs. The lambdas hold no reference to the singletons, so they still work
 * after resetRun has destroyed them.
 */
#include "state/register.h"

#include "engine/scene/binder.h"
#include "state/game_manager.h"
#include "state/game_save_data.h"

namespace game {

void registerStateStatics(engine::Registry& registry) {
    auto& save = registry.addStatics("GameSaveData").statics;
    save.push_back({"unlockLevel", [] { return engine::Value(int{GameSaveData::Instance().unlockLevel}); }});
    save.push_back({"vehicleOne", [] { return engine::Value(int{GameSaveData::Instance().vehicleOne}); }});
    auto& manager = registry.addStatics("GameManager").statics;
    manager.push_back(
        {"currentLevel", [] { return engine::Value(int{GameManager::Instance().currentLevel}); }});
    manager.push_back({"gameDataInit", [] { return engine::Value(GameManager::Instance().gameDataInit); }});
}

} // namespace game
