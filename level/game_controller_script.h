#pragma once
// GameControllerScript: the gameplay director. It stages every cut scene of a level (cut-scene
// camera at a camera spot, posed models in place of the player body, a timed sequence that hands
// control back), handles the alarm and pick-up buttons, picks the control set every frame and feeds
// the snack walk into the player body's animator.
//
// Sections: game_controller_script.cpp (data, creation, opening, camera, buttons, entry points,
// control set, snack-walk feed); cut_scenes_home.cpp and cut_scenes_outings.cpp (the sequences).
#include <cstddef>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/media/animator.h"
#include "engine/media/audio_source.h"
#include "engine/media/particles.h"
#include "engine/scene/binder.h"
#include "level/dialogues.h"
#include "level/text_changer_script.h"

namespace engine {
class ThirdPersonController;
}

namespace game {

class GameControllerScript : public engine::Script {
public:
    // --- cameras ----------------------------------------------------------------------------------
    engine::Ref<engine::SceneObject> mainCamera;                // the cut-scene camera
    engine::Ref<engine::SceneObject> thirdPersoncamera;         // the follow camera's object
    std::vector<engine::Ref<engine::SceneObject>> posForcamera; // the 11 camera spots
    engine::Ref<engine::SceneObject> carCamera;                 // the vehicle controller's camera

    // --- character models (per-character groups unless noted) --------------------------------------
    engine::Ref<engine::SceneObject> sleepModels;
    engine::Ref<engine::SceneObject> walkModels; // the chosen child is the player body
    engine::Ref<engine::SceneObject> eatingModels;
    engine::Ref<engine::SceneObject> raggingModels;
    engine::Ref<engine::SceneObject> crushModels;
    engine::Ref<engine::SceneObject> busModels;
    engine::Ref<engine::SceneObject> classInmodels;
    engine::Ref<engine::SceneObject> resturantModels;
    engine::Ref<engine::SceneObject> talkingModels;   // one object
    engine::Ref<engine::SceneObject> danceModels;     // one object
    engine::Ref<engine::SceneObject> dancePoolmodels; // one object
    std::vector<engine::Ref<engine::SceneObject>> followersModels;
    engine::Ref<engine::SceneObject> boysModel;
    engine::Ref<engine::SceneObject> girlsModel;
    std::vector<engine::Ref<engine::SceneObject>> modelPosition;

    // --- props and places -------------------------------------------------------------------------
    engine::Ref<engine::SceneObject> schoolBus;
    engine::Ref<engine::SceneObject> danceBar;
    engine::Ref<engine::SceneObject> kitcehnInterior;
    engine::Ref<engine::SceneObject> snacksonTable; // child 0 carries a box collider
    engine::Ref<engine::SceneObject> snackonHandboy;
    engine::Ref<engine::SceneObject> snackonHandgirl;
    engine::Ref<engine::SceneObject> snackonDining;
    engine::Ref<engine::SceneObject> carModel;

    // --- controls and buttons ---------------------------------------------------------------------
    engine::Ref<engine::SceneObject> alarmBtn;
    engine::Ref<engine::SceneObject> pickUpBTN;
    engine::Ref<engine::SceneObject> controllerPannel;
    engine::Ref<engine::SceneObject> touchControlsCanvas;
    engine::Ref<engine::SceneObject> charatControll;
    engine::Ref<engine::SceneObject> carControll;

    // --- effects ----------------------------------------------------------------------------------
    engine::Ref<engine::ParticleSystem> steamPart;
    engine::Ref<engine::AudioSource> showeSound;
    engine::Ref<engine::ParticleSystem> heartPart;
    engine::Ref<engine::ParticleSystem> heartPart2;

    // --- collaborators ----------------------------------------------------------------------------
    engine::Ref<Dialogues> pannelShow;
    engine::Ref<TextChangerScript> textchanger;

    // Taken at creation: the animator of the chosen character's sleeping body.
    engine::Ref<engine::Animator> animator;

    // --- statics (kept across scene loads and levels) ---------------------------------------------
    static int counterOfCampos;
    static engine::Ref<engine::SceneObject> handFood;
    static engine::Ref<engine::SceneObject> boyChangemodel;
    static float moveID;
    static bool ischeckWalkdone;
    static bool ischeckANimation;

    // --- operations -------------------------------------------------------------------------------
    void CutSceneCam();
    void AlarmBtnFun();
    void PickUpFoodFun();

    // Cut-scene entry points, called by the task chain.
    void ShoweCutSceneFun();
    void EatingFun();
    void ChangeClothFun();
    void BusCutSceneFun();
    void RaggingCutSceneFun();
    void SeeingCrush();
    void ClassRoomSceneFun();
    void KitchenSceneFun();
    void TalkingWithCrush();
    void DanceBarFun();
    void PoolSceneFun();
    void CarReachedFun();
    // A level start: a drive of an earlier level ends and the car is back at its parking spot.
    void ResetCarFun();

    // The snack-walk feed: runs after the player body's controller has handled its input.
    static void snackWalkFeed(engine::ThirdPersonController& controller);

    void onCreate() override;
    void onStart() override;
    void onUpdate() override; // the control-set step

    static void bind(engine::Binder<GameControllerScript>& b);

private:
    // Child CharacterSelection::selectednum of a per-character group.
    static engine::SceneObject& chosen(const engine::Ref<engine::SceneObject>& group);
    engine::SceneObject& playerBody() const { return chosen(walkModels); }

    engine::Sequence openingSequence();

    // At home (cut_scenes_home.cpp).
    engine::Sequence AfterSleepFun();
    engine::Sequence showerTakin();
    engine::Sequence PickUpIenu();
    engine::Sequence EatingIenu();
    engine::Sequence ChangeDressIenu();
    engine::Sequence KitchensceneIenu();

    // On outings (cut_scenes_outings.cpp).
    engine::Sequence BusSceneIenu();
    engine::Sequence RaggigIenu();
    engine::Sequence TalkingIenu();
    engine::Sequence DanceIenu();
    engine::Sequence PoolDanceIneu();
    engine::Sequence SeeingCrushIenu();
    engine::Sequence ClassInIenu();
};

} // namespace game
