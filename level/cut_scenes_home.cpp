// The director's sequences at home: waking up, the shower, picking up the snacks, eating, changing
// clothes and the kitchen. Each is started by one director operation that has already switched to
// the cut-scene camera; each hands control back when its waits are over.
#include "engine/core/world.h"
#include "frontend/selection_scene.h"
#include "level/game_controller_script.h"
#include "level/task_trigger.h"

namespace game {

// AlarmBtnFun sets AfterSleep just before starting this. The flag is cleared while the sleep model
// is still shown, before that model gives way to the player body.
engine::Sequence GameControllerScript::AfterSleepFun() {
    co_await wait(5.0);
    animator->setBool("AfterSleep", false);
    mainCamera->setActive(false);
    thirdPersoncamera->setActive(true);
    chosen(sleepModels).setActive(false);
    playerBody().setActive(true);
    controllerPannel->setActive(true);
}

// Steam and sound start at 0.5 s and stop at 5.5 s, when the player body returns and the snacks
// appear on the table.
engine::Sequence GameControllerScript::showerTakin() {
    co_await wait(0.5);
    steamPart->play();
    showeSound->play();
    co_await wait(5.0);
    steamPart->stop();
    showeSound->stop();
    mainCamera->setActive(false);
    thirdPersoncamera->setActive(true);
    playerBody().setActive(true);
    snacksonTable->setActive(true);
}

// PickUpFoodFun has set moveID to 0.5; after 1.2 s it drops to 0 and ischeckANimation turns true,
// and snackWalkFeed passes both on to the animator. The snack leaves the table in the same step in
// which it appears in the hands.
engine::Sequence GameControllerScript::PickUpIenu() {
    co_await wait(1.2);
    snacksonTable->setActive(false);
    moveID = 0.0f;
    ischeckANimation = true;
    snackonHandboy->setActive(true);
    snackonHandgirl->setActive(true);
    controllerPannel->setActive(true);
}

engine::Sequence GameControllerScript::EatingIenu() {
    co_await wait(5.0);
    playerBody().setActive(true);
    thirdPersoncamera->setActive(true);
    mainCamera->setActive(false);
    chosen(eatingModels).setActive(false);
    // Last, so the level-complete panel goes up with the play camera and body already back.
    pannelShow->complefuun();
}

// Needs boyChangemodel, which ChangeClothFun sets, with at least four children. All four are
// hidden first so that outfits cannot overlap.
engine::Sequence GameControllerScript::ChangeDressIenu() {
    boyChangemodel->child(0).setActive(false);
    boyChangemodel->child(1).setActive(false);
    boyChangemodel->child(2).setActive(false);
    boyChangemodel->child(3).setActive(false);
    co_await wait(0.0);
    // Child 1 serves levels 2 and 8, child 2 level 7 and child 3 level 9.
    switch (SelectionScene::levelNum) {
    case 2:
        boyChangemodel->child(1).setActive(true);
        schoolBus->setActive(true);
        break;
    case 7:
        boyChangemodel->child(2).setActive(true);
        break;
    case 8:
        boyChangemodel->child(1).setActive(true);
        break;
    case 9:
        boyChangemodel->child(3).setActive(true);
        break;
    default:
        break;
    }
    thirdPersoncamera->setActive(true);
    mainCamera->setActive(false);
}

engine::Sequence GameControllerScript::KitchensceneIenu() {
    co_await wait(5.0);
    thirdPersoncamera->setActive(true);
    mainCamera->setActive(false);
    playerBody().setActive(true);
    kitcehnInterior->setActive(false);
    // The task counter is read after the five seconds, not at the start; with a value other than
    // 23 the scene just returns control and the level goes on.
    if (TaskTrigger::counterOftask == 23) pannelShow->complefuun();
}

} // namespace game
