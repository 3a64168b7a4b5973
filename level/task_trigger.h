#pragma once
// TaskTrigger: the task trigger. Its contact handler walks the chain of 24 tasks (moves the trigger
// and the shown marker on, advances the counter, calls the director's cut-scene entry points);
// TaskingPosition puts the chain at a level's first task. The cut scenes themselves are the
// director's (game_controller_script.h).
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"
#include "level/dialogues.h"
#include "level/game_controller_script.h"

namespace game {

class TaskTrigger : public engine::Script {
public:
    engine::Ref<GameControllerScript> gmController;                  // the director
    std::vector<engine::Ref<engine::SceneObject>> taskIndication;    // the 24 task markers
    engine::Ref<Dialogues> pannelShow;                               // the result dialogs
    engine::Ref<engine::SceneObject> gameComplete;                   // shown after level 10's last task
    engine::Ref<engine::SceneObject> walkModels;                     // per-character group of walking bodies
    engine::Ref<engine::SceneObject> touchPannel;                    // the on-foot touch panel
    std::vector<engine::Ref<engine::SceneObject>> positionForCHarat; // start poses (0 to 5, 9, 10 used)

    static int counterOftask;
    static engine::Ref<engine::SceneObject> boygirlModel;

    // Puts the chain at the first task of SelectionScene::levelNum.
    void TaskingPosition();

    // Starts the contact handler for the collider that entered.
    void onTriggerEnter(engine::Collider& other) override;

    static void bind(engine::Binder<TaskTrigger>& b);

private:
    engine::Sequence contactHandler(engine::Ref<engine::SceneObject> other);
    // Local position and rotation (and, when asked, scale) of marker n.
    void moveTriggerTo(int n, bool withScale);
    // Hide marker c and its minimap marker, set the counter to n, show marker n and its minimap marker.
    void switchTask(int c, int n);
    engine::SceneObject& marker(int n) const;
};

} // namespace game
