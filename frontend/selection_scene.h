#pragma once
// SelectionScene: the level-selection script of the gameplay scene. Enables the unlocked level
// buttons, records the chosen level and opens the loading panel; levelFun sets the level up.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace game {

class SelectionScene : public engine::Script {
public:
    static int levelNum;
    static engine::Ref<engine::SceneObject> boygirlMoedl;

    void LevelSelectionBtnFun(int num);
    void levelFun();

    static void bind(engine::Binder<SelectionScene>& b);
};

} // namespace game
