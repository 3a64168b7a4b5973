#pragma once
// The level-play test fixture: a small gameplay scene file (tests/level/gameplay_fixture.json, built
// and validated by the scene loader like the game's own) with every object the director, the task
// chain, the dialogs, the level selection and the loading bar name, a fresh data folder and fresh
// statics per test. Objects are reached through `cast`; `frames` runs the clock at 60 fps.
//
// Layout: the task markers and the task trigger sit under "Tasks", high above the ground, so the
// walking bodies (tagged "Player", each with a capsule and a third-person controller) never touch
// the trigger unless a test puts them there. Marker n has local position (10n, 0, 0), a turn of 5n
// degrees about y and scale 1 + 0.1n; start pose i sits under a turned and shifted "Poses" parent.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/media/animator.h"
#include "engine/physics/collider.h"
#include "engine/scene/binder.h"
#include "engine/ui/minimap.h"
#include "engine/ui/ui.h"
#include "frontend/loading_script.h"
#include "frontend/selection_scene.h"
#include "level/dialogues.h"
#include "level/game_controller_script.h"
#include "level/task_trigger.h"
#include "level/text_changer_script.h"

namespace leveltest {

using engine::SceneObject;

// Rotations equal up to float rounding (setting a rotation normalises it).
inline bool sameRotation(const engine::Quat& a, const engine::Quat& b) {
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f;
}

struct Cast {
    SceneObject* click = nullptr;
    // Canvas
    SceneObject *touchControlsCanvas, *touchPannel, *carTouchPannel, *controllerPannel, *charatControll,
        *carControll;
    SceneObject *level1Btn, *alarmBtn, *pickUpBTN, *canPannel;
    SceneObject *levelCompleted, *levelComplete2, *levelSelection23, *map, *pausePannel, *gameComplete;
    SceneObject *loadPannel, *setbtn, *label;
    std::vector<engine::Button*> levelButtons;
    std::vector<SceneObject*> locks;
    // cameras
    SceneObject *mainCamera, *thirdPersoncamera, *carCamera;
    std::vector<SceneObject*> spots;
    // models
    SceneObject *sleepModels, *walkModels, *eatingModels, *raggingModels, *crushModels, *busModels,
        *classInmodels, *resturantModels, *talkingModels, *danceModels, *dancePoolmodels, *follower,
        *boysModel, *girlsModel, *modelPosition;
    // props and effects
    SceneObject *schoolBus, *danceBar, *kitcehnInterior, *snacksonTable, *snackonHandboy, *snackonHandgirl,
        *snackonDining, *carModel, *environment;
    engine::ParticleSystem *steamPart, *heartPart, *heartPart2;
    engine::AudioSource* showeSound;
    // tasks
    SceneObject* tasks;
    std::vector<SceneObject*> markers;
    SceneObject* poses;
    std::vector<SceneObject*> poseEntries;
    SceneObject* stranger; // a moving body that is not tagged "Player"
    // scripts
    game::Dialogues* dialogues;
    game::GameControllerScript* director;
    game::TaskTrigger* trigger;
    game::SelectionScene* selection;
    game::LoadingScript* loading;
    game::TextChangerScript* objective;

    SceneObject& body(int character) const { return walkModels->child(static_cast<std::size_t>(character)); }
    SceneObject& chosen(SceneObject* group) const;
    SceneObject& playerBody() const;
    engine::MinimapMarker& minimap(int n) const {
        return *markers.at(static_cast<std::size_t>(n))->get<engine::MinimapMarker>();
    }
    // Indexes of the markers whose minimap marker is shown.
    std::vector<int> shownMinimapMarkers() const;
};

class GameplayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads (or reloads) the gameplay scene with that character chosen and runs its first frame.
    void load(int character = 0);
    void frames(int n);
    // The task trigger reports that this body's collider entered (the handler runs next frame).
    void contact(SceneObject& body);
    // Puts the chain at the start of `level`, as the level set-up does.
    void startLevel(int level);

    engine::Registry registry; // before the world, whose scene builders read it
    engine::World world;
    Cast cast;
    engine::MemoryLog log;
    std::filesystem::path dataDir;
};

} // namespace leveltest
