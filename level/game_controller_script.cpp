// GameControllerScript, the director. Sections:
//   statics and helpers
//   creation, opening sequence, control-set step
//   camera placement and the two buttons
//   cut-scene entry points (the sequences are in cut_scenes_home.cpp and cut_scenes_outings.cpp)
//   snack-walk feed
//   binding
#include "level/game_controller_script.h"

#include "ads/ads_sdk.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/motion/character_controller.h"
#include "engine/motion/tween.h"
#include "engine/motion/vehicle.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui.h"
#include "frontend/character_selection.h"
#include "state/reset_run.h"

namespace game {

// ================================================================================================
// statics and helpers
// ================================================================================================

int GameControllerScript::counterOfCampos = 0;
engine::Ref<engine::SceneObject> GameControllerScript::handFood;
engine::Ref<engine::SceneObject> GameControllerScript::boyChangemodel;
float GameControllerScript::moveID = 0.0f;
// Gate of the snack walk: PickUpFoodFun raises it, EatingFun lowers it, and while it is down
// snackWalkFeed leaves the animator alone.
bool GameControllerScript::ischeckWalkdone = false;
bool GameControllerScript::ischeckANimation = false;

// Has to stand below the six definitions above: globals of one source file are initialised in the
// order they are written, so this object's constructor finds the variables already holding their
// starting values.
const StartValues gameControllerStarts(GameControllerScript::counterOfCampos, GameControllerScript::handFood,
                                       GameControllerScript::boyChangemodel, GameControllerScript::moveID,
                                       GameControllerScript::ischeckWalkdone,
                                       GameControllerScript::ischeckANimation);

// Uses the selected character's number directly as the child index, so the per-character groups
// must keep their children in the same order. The number must not be negative: the cast would turn
// -1 into a huge index.
engine::SceneObject& GameControllerScript::chosen(const engine::Ref<engine::SceneObject>& group) {
    return group->child(static_cast<std::size_t>(CharacterSelection::selectednum));
}

// ================================================================================================
// creation, opening sequence, control-set step
// ================================================================================================

void GameControllerScript::onCreate() {
    animator = chosen(sleepModels).get<engine::Animator>();
    chosen(sleepModels).setActive(true);
    CutSceneCam();
    // The static outlives a scene load, so it is pointed at this scene's table here.
    handFood = snacksonTable;
    // Ads are optional: without a manager a warning is logged and creation goes on to attach the
    // snack-walk feed.
    if (AdsSDK::instance) {
        AdsSDK::instance->HideBanner();
        AdsSDK::instance->ShowAdBeforeGamePlay();
    } else {
        engine::log().warning(
            "No ad manager: the banner is not hidden and the before-game-play ad is skipped");
    }
    // Where the snack-walk feed is attached: the player body's third-person controller.
    if (auto* controller = playerBody().get<engine::ThirdPersonController>())
        controller->afterInput = &GameControllerScript::snackWalkFeed;
    // A scene may give each outfit variant its own controller instead (the game's scene does).
    for (std::size_t i = 0; i < playerBody().childCount(); ++i)
        if (auto* controller = playerBody().child(i).get<engine::ThirdPersonController>())
            controller->afterInput = &GameControllerScript::snackWalkFeed;
}

void GameControllerScript::onStart() {
    openingSequence();
}

// Half a second in, starts two tweens on the alarm button, a slide to x = 350 and a tilt to z =
// 10. They act on different properties, so they can run side by side; the sequence does not wait
// for them.
engine::Sequence GameControllerScript::openingSequence() {
    engine::log().info("Banner Adds");
    co_await wait(0.5);
    world().tweens().moveLocal(*alarmBtn, engine::TweenSpec{.to = {.x = 350.0f},
                                                            .speed = 120.0f,
                                                            .ease = engine::Ease::Spring,
                                                            .loop = engine::Loop::PingPong});
    world().tweens().rotateLocal(*alarmBtn, engine::TweenSpec{.to = {.z = 10.0f},
                                                              .speed = 120.0f,
                                                              .ease = engine::Ease::Spring,
                                                              .loop = engine::Loop::PingPong});
}

// Derives the control set from the car camera's state, with no mode flag of its own. Both control
// objects are written on every update, so a setActive on them elsewhere lasts until the next one
// at the latest. To change the set, switch carCamera: once ResetCarFun has turned it off, the next
// update brings the character controls back.
void GameControllerScript::onUpdate() {
    if (carCamera->activeInHierarchy()) {
        carControll->setActive(true);
        charatControll->setActive(false);
    } else {
        carControll->setActive(false);
        charatControll->setActive(true);
    }
}

// ================================================================================================
// camera placement and the two buttons
// ================================================================================================

void GameControllerScript::CutSceneCam() {
    // Copies local values, so the camera lands exactly on the spot when both hang under matching
    // parents. counterOfCampos must be set before the call and lie within 0 to 10, the indices of
    // the 11 spots.
    mainCamera->setLocalPosition(posForcamera[static_cast<std::size_t>(counterOfCampos)]->localPosition());
    mainCamera->setLocalRotation(posForcamera[static_cast<std::size_t>(counterOfCampos)]->localRotation());
    mainCamera->setActive(true);
}

void GameControllerScript::AlarmBtnFun() {
    animator->setBool("AfterSleep", true);
    // Button and image are switched off on top of the object itself, so activating the object
    // again is not enough to bring the button back.
    alarmBtn->get<engine::Button>()->setEnabled(false);
    alarmBtn->get<engine::Image>()->setEnabled(false);
    alarmBtn->setActive(false);
    counterOfCampos = 0;
    CutSceneCam();
    AfterSleepFun();
}

// Starts the snack walk. The flag and moveID set here are picked up by snackWalkFeed the next time
// it runs, which then writes 0.5 as MoveSet_ID; ischeckANimation is left as it was.
void GameControllerScript::PickUpFoodFun() {
    pickUpBTN->setActive(false);
    ischeckWalkdone = true;
    snacksonTable->child(0).get<engine::BoxCollider>()->setEnabled(false);
    moveID = 0.5f;
    PickUpIenu();
}

// ================================================================================================
// cut-scene entry points: cameras, player body, shown models, camera spot, extra steps, sequence
// ================================================================================================

void GameControllerScript::ShoweCutSceneFun() {
    // No separate activation of mainCamera is needed in this entry point, because CutSceneCam does
    // it after placing the camera.
    thirdPersoncamera->setActive(false);
    playerBody().setActive(false);
    counterOfCampos = 1;
    CutSceneCam();
    showerTakin();
}

void GameControllerScript::EatingFun() {
    thirdPersoncamera->setActive(false);
    mainCamera->setActive(true);
    playerBody().setActive(false);
    chosen(eatingModels).setActive(true);
    snackonDining->setActive(true);
    counterOfCampos = 2;
    CutSceneCam();
    // With ischeckWalkdone down, snackWalkFeed returns at once and stops writing the snack-walk
    // values to the animator.
    ischeckANimation = false;
    ischeckWalkdone = false;
    // The components are turned off while the object keeps its active flag, so a later
    // setActive(true) on it shows no button until they are enabled again.
    pickUpBTN->get<engine::Image>()->setEnabled(false);
    pickUpBTN->get<engine::Button>()->setEnabled(false);
    snackonHandboy->setActive(false);
    snackonHandgirl->setActive(false);
    EatingIenu();
}

void GameControllerScript::ChangeClothFun() {
    thirdPersoncamera->setActive(false);
    mainCamera->setActive(true);
    boyChangemodel = &playerBody();
    engine::log().info(boyChangemodel->name());
    // The bus is switched on here; BusCutSceneFun hangs the camera under it without activating it,
    // and under an inactive parent the camera would be inactive too.
    schoolBus->setActive(true);
    counterOfCampos = 3;
    CutSceneCam();
    ChangeDressIenu();
}

void GameControllerScript::BusCutSceneFun() {
    thirdPersoncamera->setActive(false);
    mainCamera->setActive(true);
    playerBody().setActive(false);
    chosen(busModels).setActive(true);
    counterOfCampos = 4;
    CutSceneCam();
    // Must follow CutSceneCam, which writes local values: with the bus already as parent, the
    // spot's coordinates would be taken relative to the bus. As its child, the camera then travels
    // with it.
    mainCamera->setParent(schoolBus.get(), true);
    boysModel->child(1).setLocalPosition(modelPosition[0]->localPosition());
    girlsModel->child(1).setLocalPosition(modelPosition[0]->localPosition());
    BusSceneIenu();
}

void GameControllerScript::RaggingCutSceneFun() {
    thirdPersoncamera->setActive(false);
    mainCamera->setActive(true);
    playerBody().setActive(false);
    chosen(raggingModels).setActive(true);
    counterOfCampos = 5;
    CutSceneCam();
    RaggigIenu();
    // Not tied to the end of the scene: RaggigIenu is not awaited, so the text changes as the
    // scene begins.
    textchanger->TextChangerFun(11);
}

void GameControllerScript::SeeingCrush() {
    thirdPersoncamera->setActive(false);
    mainCamera->setActive(true);
    chosen(crushModels).setActive(true);
    counterOfCampos = 6;
    CutSceneCam();
    heartPart->play();
    heartPart2->play();
    touchControlsCanvas->setActive(false);
    SeeingCrushIenu();
}

// The plain form of an entry point: gameplay camera and body off, chosen model on, spot number set
// before CutSceneCam reads it, sequence started last so that it finds the stage ready.
void GameControllerScript::ClassRoomSceneFun() {
    thirdPersoncamera->setActive(false);
    mainCamera->setActive(true);
    playerBody().setActive(false);
    chosen(classInmodels).setActive(true);
    counterOfCampos = 7;
    CutSceneCam();
    ClassInIenu();
}

void GameControllerScript::KitchenSceneFun() {
    thirdPersoncamera->setActive(false);
    mainCamera->setActive(true);
    playerBody().setActive(false);
    kitcehnInterior->setActive(true);
    chosen(resturantModels).setActive(true);
    counterOfCampos = 8;
    CutSceneCam();
    KitchensceneIenu();
}

void GameControllerScript::TalkingWithCrush() {
    thirdPersoncamera->setActive(false);
    mainCamera->setActive(true);
    playerBody().setActive(false);
    // One object serves both characters here, so it is activated whole instead of through
    // chosen().
    talkingModels->setActive(true);
    counterOfCampos = 9;
    CutSceneCam();
    snacksonTable->setActive(true);
    TalkingIenu();
}

void GameControllerScript::DanceBarFun() {
    thirdPersoncamera->setActive(false);
    mainCamera->setActive(true);
    playerBody().setActive(false);
    danceBar->setActive(true);
    danceModels->setActive(true);
    counterOfCampos = 10;
    CutSceneCam();
    DanceIenu();
}

void GameControllerScript::PoolSceneFun() {
    thirdPersoncamera->setActive(false);
    mainCamera->setActive(true);
    walkModels->child(0).setActive(false);
    dancePoolmodels->setActive(true);
    // Spot 0 does double duty: AlarmBtnFun uses it for the waking scene too.
    counterOfCampos = 0;
    CutSceneCam();
    PoolDanceIneu();
}

void GameControllerScript::CarReachedFun() {
    pannelShow->complefuun();
}

// A car without a vehicle controller is not parked, but its camera is switched off in either case,
// which makes onUpdate return to the character controls.
void GameControllerScript::ResetCarFun() {
    if (auto* car = carModel->get<engine::VehicleController>()) car->park();
    carCamera->setActive(false);
}

// ================================================================================================
// snack-walk feed
// ================================================================================================

void GameControllerScript::snackWalkFeed(engine::ThirdPersonController& controller) {
    // Reads statics alone, so one function serves the body's controller and those of its outfit
    // variants. Outside the snack walk it writes nothing, leaving MoveSet_ID and Istrigger as they
    // are.
    if (!ischeckWalkdone) return;
    controller.animator()->setFloat("MoveSet_ID", moveID);
    controller.animator()->setBool("Istrigger", ischeckANimation);
}

// ================================================================================================
// binding
// ================================================================================================

void GameControllerScript::bind(engine::Binder<GameControllerScript>& b) {
    using G = GameControllerScript;
    // For the groups read through chosen(), whose index is 0 or 1, and for boysModel and
    // girlsModel, whose child 1 is moved in the bus scene.
    const engine::Need pair{.children = 2};
    // The needs follow from how the fields are read: 11 camera spots for counterOfCampos 0 to 10,
    // one modelPosition for index 0, one child of snacksonTable for the collider that
    // PickUpFoodFun turns off. A new spot or index has to be reflected here too. animator is not
    // bound, since onCreate fills it in.
    b.field("mainCamera", &G::mainCamera)
        .field("thirdPersoncamera", &G::thirdPersoncamera)
        .field("posForcamera", &G::posForcamera, engine::Need{.count = 11})
        .field("carCamera", &G::carCamera)
        .field("sleepModels", &G::sleepModels, pair)
        .field("walkModels", &G::walkModels, pair)
        .field("eatingModels", &G::eatingModels, pair)
        .field("raggingModels", &G::raggingModels, pair)
        .field("crushModels", &G::crushModels, pair)
        .field("busModels", &G::busModels, pair)
        .field("classInmodels", &G::classInmodels, pair)
        .field("resturantModels", &G::resturantModels, pair)
        .field("talkingModels", &G::talkingModels)
        .field("danceModels", &G::danceModels)
        .field("dancePoolmodels", &G::dancePoolmodels)
        .field("followersModels", &G::followersModels, engine::Need{.count = 1})
        .field("boysModel", &G::boysModel, pair)
        .field("girlsModel", &G::girlsModel, pair)
        .field("modelPosition", &G::modelPosition, engine::Need{.count = 1})
        .field("schoolBus", &G::schoolBus)
        .field("danceBar", &G::danceBar)
        .field("kitcehnInterior", &G::kitcehnInterior)
        .field("snacksonTable", &G::snacksonTable, engine::Need{.children = 1})
        .field("snackonHandboy", &G::snackonHandboy)
        .field("snackonHandgirl", &G::snackonHandgirl)
        .field("snackonDining", &G::snackonDining)
        .field("carModel", &G::carModel)
        .field("alarmBtn", &G::alarmBtn)
        .field("pickUpBTN", &G::pickUpBTN)
        .field("controllerPannel", &G::controllerPannel)
        .field("touchControlsCanvas", &G::touchControlsCanvas)
        .field("charatControll", &G::charatControll)
        .field("carControll", &G::carControll)
        .field("steamPart", &G::steamPart)
        .field("showeSound", &G::showeSound)
        .field("heartPart", &G::heartPart)
        .field("heartPart2", &G::heartPart2)
        .field("pannelShow", &G::pannelShow)
        .field("textchanger", &G::textchanger)
        .method("CutSceneCam", &G::CutSceneCam)
        .method("AlarmBtnFun", &G::AlarmBtnFun)
        .method("PickUpFoodFun", &G::PickUpFoodFun)
        .method("ShoweCutSceneFun", &G::ShoweCutSceneFun)
        .method("EatingFun", &G::EatingFun)
        .method("ChangeClothFun", &G::ChangeClothFun)
        .method("BusCutSceneFun", &G::BusCutSceneFun)
        .method("RaggingCutSceneFun", &G::RaggingCutSceneFun)
        .method("SeeingCrush", &G::SeeingCrush)
        .method("ClassRoomSceneFun", &G::ClassRoomSceneFun)
        .method("KitchenSceneFun", &G::KitchenSceneFun)
        .method("TalkingWithCrush", &G::TalkingWithCrush)
        .method("DanceBarFun", &G::DanceBarFun)
        .method("PoolSceneFun", &G::PoolSceneFun)
        .method("CarReachedFun", &G::CarReachedFun)
        .method("ResetCarFun", &G::ResetCarFun)
        .staticField("counterOfCampos", &G::counterOfCampos)
        .staticField("handFood", &G::handFood)
        .staticField("boyChangemodel", &G::boyChangemodel)
        .staticField("moveID", &G::moveID)
        .staticField("ischeckWalkdone", &G::ischeckWalkdone)
        .staticField("ischeckANimation", &G::ischeckANimation);
}

} // namespace game
