/*
 * Takes the player from the level buttons into a level by switching objects of the scene on and
 * off. startUp points boygirlMoedl at the selected character's body and opens the unlocked
 * buttons, LevelSelectionBtnFun stores the level, and levelFun reads both statics to place the
 * body and choose the cameras and controls. The order matters, because levelFun checks neither
 * static before using it.
 */
#include "frontend/selection_scene.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/motion/follow_camera.h"
#include "frontend/character_selection.h"
#include "level/click_sound.h"
#include "level/task_trigger.h"
#include "state/game_data_helper.h"
#include "state/game_manager.h"
#include "state/game_save_data.h"
#include "state/reset_run.h"

namespace game {

int SelectionScene::levelNum = 0;
engine::Ref<engine::SceneObject> SelectionScene::boygirlMoedl;
// Keep this below the two statics it is given: objects at namespace scope in one file are
// initialized in the order of their definitions.
const StartValues selectionSceneStarts(SelectionScene::levelNum, SelectionScene::boygirlMoedl);

void SelectionScene::onCreate() {
    walkModels->child(CharacterSelection::selectednum).setActive(true);
}

void SelectionScene::onStart() {
    startUp();
}

void SelectionScene::startUp() {
    boygirlMoedl = &walkModels->child(CharacterSelection::selectednum);
    engine::log().info("Banner Adds ");
    if (!GameManager::Instance().gameDataInit) {
        // Set before the load, so a failed load is logged once and not tried again when startUp
        // runs a second time.
        GameManager::Instance().gameDataInit = true;
        // A failed load leaves the in-memory record as it was; the buttons unlock from it below.
        if (const ProgressResult loaded = GameDataHelper::LoadProgress(); !loaded)
            engine::log().error(loaded.reason);
    }
    // With unlockLevel 3, entries 0, 1 and 2 pass the test, which opens levels 1 to 3. The loop
    // only unlocks: a button beyond the limit keeps the state it had.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (static_cast<int>(i) < GameSaveData::Instance().unlockLevel) {
            buttons[i]->setEnabled(true);
            unbuttons.at(i)->setActive(false);
        }
    }
}

void SelectionScene::LevelSelectionBtnFun(int num) {
    GameManager::Instance().currentLevel = num;
    levelNum = num;
    playClickSound(world());
    loadPannel->setActive(true);
}

void SelectionScene::levelFun() {
    const int selected = CharacterSelection::selectednum;
    engine::SceneObject* used = nullptr;
    // Child 0 of the body serves these five levels and child 1 the others; level 3, for example,
    // shows child 1 and hides child 0.
    if (levelNum == 1 || levelNum == 2 || levelNum == 5 || levelNum == 6 || levelNum == 10) {
        boygirlMoedl->child(1).setActive(false);
        boygirlMoedl->child(0).setActive(true);
        used = &boygirlMoedl->child(0);
    } else {
        boygirlMoedl->child(1).setActive(true);
        boygirlMoedl->child(0).setActive(false);
        used = &boygirlMoedl->child(1);
    }
    // levelNum must be at least 1 here: 0 would wrap to a huge index and make at() throw. The
    // marker's local position is copied, so it is applied relative to the body's own parent.
    used->setLocalPosition(characterPos.at(static_cast<std::size_t>(levelNum) - 1)->localPosition());
    thirdpersonCamera->setActive(true);
    thirdpersonCamera->get<engine::FollowCamera>()->setTarget(used);
    // Level 1 opens on the sleeping body: both walking bodies are hidden and the follow camera,
    // switched on just above, goes off again with its target already set.
    if (levelNum == 1) {
        mainCamera->setActive(true);
        mainCamera->setPosition(camerPos[0]->position());
        mainCamera->setRotation(camerPos[0]->rotation());
        walkModels->child(0).setActive(false);
        walkModels->child(1).setActive(false);
        thirdpersonCamera->setActive(false);
        sleepModel->child(selected).setActive(true);
        canCharactercontrolls->setActive(true);
        canPannel->setActive(false);
        level1Btn->setActive(true);
        level1Btn->child(0).setActive(true);
        level1Btn->child(0).get<engine::Button>()->setEnabled(true);
        level1Btn->child(0).get<engine::Image>()->setEnabled(true);
        level1Btn->child(0).setActive(true);
        engine::log().info("is it working");
    } else {
        // Reverses the level-1 switches, so a move from level 1 to another level in the same scene
        // leaves no sleeping body or alarm button showing.
        thirdpersonCamera->setActive(true);
        mainCamera->setActive(false);
        sleepModel->child(selected).setActive(false);
        canCharactercontrolls->setActive(true);
        canPannel->setActive(true);
        level1Btn->setActive(false);
        walkModels->child(selected).setActive(true);
    }
    taskPos->TaskingPosition();
    can->setActive(false);
    engine::log().info("Intersitials Adds");
}

void SelectionScene::bind(engine::Binder<SelectionScene>& b) {
    // The Need values match the indexes used above: ten places for levelNum - 1, two children for
    // the two characters.
    b.field("buttons", &SelectionScene::buttons)
        .field("unbuttons", &SelectionScene::unbuttons, engine::Need{.count = 10})
        .field("characterPos", &SelectionScene::characterPos, engine::Need{.count = 10})
        .field("camerPos", &SelectionScene::camerPos, engine::Need{.count = 1})
        .field("walkModels", &SelectionScene::walkModels, engine::Need{.children = 2})
        .field("can", &SelectionScene::can)
        .field("mainCamera", &SelectionScene::mainCamera)
        .field("thirdpersonCamera", &SelectionScene::thirdpersonCamera)
        .field("canCharactercontrolls", &SelectionScene::canCharactercontrolls)
        .field("sleepModel", &SelectionScene::sleepModel, engine::Need{.children = 2})
        .field("canPannel", &SelectionScene::canPannel)
        .field("level1Btn", &SelectionScene::level1Btn, engine::Need{.children = 1})
        .field("taskPos", &SelectionScene::taskPos)
        .field("loadPannel", &SelectionScene::loadPannel)
        .method("LevelSelectionBtnFun", &SelectionScene::LevelSelectionBtnFun)
        .method("levelFun", &SelectionScene::levelFun)
        .method("startUp", &SelectionScene::startUp)
        .staticField("levelNum", &SelectionScene::levelNum)
        .staticField("boygirlMoedl", &SelectionScene::boygirlMoedl);
}

} // namespace game
