#pragma once
// SelectionScene: the level-selection script of the gameplay scene (the scene of the same name is the
// character screen, a different thing). Its start-up routine reads the progress file once per run and
// enables the unlocked level buttons; a level button records the level and opens the loading panel;
// levelFun sets the chosen level up once the loading bar is full.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"
#include "engine/ui/ui.h"

namespace game {

class TaskTrigger;

class SelectionScene : public engine::Script {
public:
    static int levelNum;                                  // the chosen level, 1 to 10 once set
    static engine::Ref<engine::SceneObject> boygirlMoedl; // the player body

    std::vector<engine::Ref<engine::Button>> buttons;           // entry i is level i + 1
    std::vector<engine::Ref<engine::SceneObject>> unbuttons;    // entry i locks button i
    std::vector<engine::Ref<engine::SceneObject>> characterPos; // entry levelNum - 1: the variant's place
    std::vector<engine::Ref<engine::SceneObject>> camerPos;     // entry 0: the level-1 cut-scene camera
    engine::Ref<engine::SceneObject> walkModels;                // per-character group of walking bodies
    engine::Ref<engine::SceneObject> can;                       // the level-selection panel
    engine::Ref<engine::SceneObject> mainCamera;                // the director's cut-scene camera
    engine::Ref<engine::SceneObject> thirdpersonCamera;         // carries the follow camera
    engine::Ref<engine::SceneObject> canCharactercontrolls;     // the touch-controls canvas
    engine::Ref<engine::SceneObject> sleepModel;                // per-character group of sleeping bodies
    engine::Ref<engine::SceneObject> canPannel;                 // hidden on level 1 only
    engine::Ref<engine::SceneObject> level1Btn;                 // child 0: the alarm button
    engine::Ref<TaskTrigger> taskPos;
    engine::Ref<engine::SceneObject> loadPannel; // carries LoadingScript

    void onCreate() override;
    void onStart() override;

    // The start-up routine: runs before the first frame, and again from the result dialog's Next.
    void startUp();
    void LevelSelectionBtnFun(int num);
    void levelFun();

    static void bind(engine::Binder<SelectionScene>& b);
};

} // namespace game
