#pragma once
// Dialogues: the level-complete and pause dialogs of the gameplay scene, and the per-frame rule that
// keeps the touch panels and the map display in line with them. It only shows and hides panels;
// the level selection it returns to is SelectionScene's (frontend/).
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"
#include "frontend/selection_scene.h"

namespace game {

class Dialogues : public engine::Script {
public:
    engine::Ref<engine::SceneObject> levelCompleted;   // the level-complete panel
    engine::Ref<engine::SceneObject> levelComplete2;   // a second result panel, only ever hidden here
    engine::Ref<engine::SceneObject> touchPannel;      // the on-foot touch panel
    engine::Ref<engine::SceneObject> levelSelection23; // the level-selection panel
    engine::Ref<engine::SceneObject> carTouchPannel;   // the driving touch panel
    engine::Ref<SelectionScene> levelSelection;        // the level-selection script
    engine::Ref<engine::SceneObject> MAP;              // the map display
    engine::Ref<engine::SceneObject> pausePannel;      // the pause panel

    // A level's last task is done: the after-game-play ad, then the level-complete panel.
    void complefuun();
    // Buttons of the result panels.
    void NextBTnFUn();
    void ReplayBtnFUn();
    void HomeBtnFUn();
    // Buttons of the play screen and the pause panel.
    void PauseBTnFun();
    void ResumeBtnFUn();

    // The panel and map rule, every frame.
    void onUpdate() override;

    static void bind(engine::Binder<Dialogues>& b);

private:
    void AdComplete();
};

} // namespace game
