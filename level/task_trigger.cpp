// TaskTrigger. Sections: statics; the level start placement (TaskingPosition); the task chain (the
// contact handler, one case per row of the chain); binding.
#include "level/task_trigger.h"

#include <array>
#include <cstddef>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/motion/tween.h"
#include "engine/physics/collider.h"
#include "engine/ui/minimap.h"
#include "frontend/character_selection.h"
#include "frontend/selection_scene.h"
#include "state/reset_run.h"

namespace game {

// ================================================================================================
// statics
// ================================================================================================

int TaskTrigger::counterOftask = 0;
engine::Ref<engine::SceneObject> TaskTrigger::boygirlModel;
// Statics in one source file are initialized from top to bottom, so this must stay below the two
// it is given.
const StartValues taskTriggerStarts(TaskTrigger::counterOftask, TaskTrigger::boygirlModel);

// n is not checked: it must be a valid index, and the entry must be set.
engine::SceneObject& TaskTrigger::marker(int n) const {
    return *taskIndication[static_cast<std::size_t>(n)];
}

// ================================================================================================
// level start placement
// ================================================================================================

namespace {

// An outfit variant of the player body put at an entry of positionForCHarat.
struct Placement {
    // Child index within boygirlModel, the chosen character's group.
    int variant;
    // Index into positionForCHarat.
    int entry;
};

// One row of the level table. Only the first placementCount placements count; an unused one is
// zero-filled and would otherwise read as variant 0 at entry 0.
struct LevelStart {
    int marker; // the start marker, also the counter's start value
    std::array<Placement, 2> placements;
    int placementCount;
};

// Levels 1 to 10.
constexpr std::array<LevelStart, 10> kLevelStarts{{
    {0, {{{0, 0}}}, 1},
    {4, {{{0, 1}, {1, 10}}}, 2},
    {6, {{{1, 2}}}, 1},
    {9, {{{1, 3}}}, 1},
    {12, {{{0, 4}}}, 1},
    {14, {{{0, 5}}}, 1},
    {22, {{{1, 1}, {2, 10}}}, 2},
    {17, {{{0, 1}, {1, 10}}}, 2},
    {20, {{{0, 1}, {3, 10}}}, 2},
    {21, {{{0, 9}}}, 1},
}};

} // namespace

// Resets the minimap, selects the walking body, then puts trigger, counter and outfit variants
// where the level's table row says. For level 7 that is row 6: the trigger goes to marker 22,
// variant 1 to entry 1 and variant 2 to entry 10.
void TaskTrigger::TaskingPosition() {
    // Only the minimap markers are reset here. The markers' own active flags keep what earlier
    // tasks left.
    for (int i = 0; i < 24; ++i) marker(i).get<engine::MinimapMarker>()->hide();
    // Set before the level check, so boygirlModel follows the selected character even when the
    // level number is out of range.
    boygirlModel = &walkModels->child(static_cast<std::size_t>(CharacterSelection::selectednum));
    // Outside 1 to 10, the counter, the trigger and the bodies stay as they are, with every task's
    // minimap marker now hidden.
    if (SelectionScene::levelNum < 1 || SelectionScene::levelNum > 10) return;
    const LevelStart& start = kLevelStarts[static_cast<std::size_t>(SelectionScene::levelNum - 1)];
    // No level starts in the car: whatever an earlier level left it doing, it is parked again.
    if (gmController) gmController->ResetCarFun();
    marker(start.marker).setActive(true);
    marker(start.marker).get<engine::MinimapMarker>()->show();
    // Local values are copied, so the trigger coincides with the marker only while both have
    // equivalent parent transforms. The scale matters beyond this task, since most later moves
    // leave it alone.
    object().setLocalPosition(marker(start.marker).localPosition());
    object().setLocalRotation(marker(start.marker).localRotation());
    object().setLocalScale(marker(start.marker).localScale());
    counterOftask = start.marker;
    for (int i = 0; i < start.placementCount; ++i) {
        const Placement& p = start.placements[static_cast<std::size_t>(i)];
        engine::SceneObject& variant = boygirlModel->child(static_cast<std::size_t>(p.variant));
        // Unlike the trigger, bodies take position() and rotation() rather than the local values,
        // so a start pose may have a different parent.
        variant.setPosition(positionForCHarat[static_cast<std::size_t>(p.entry)]->position());
        variant.setRotation(positionForCHarat[static_cast<std::size_t>(p.entry)]->rotation());
    }
}

// ================================================================================================
// task chain
// ================================================================================================

void TaskTrigger::onTriggerEnter(engine::Collider& other) {
    // Passed on as a Ref because the handler resumes a frame later and must be able to tell
    // whether the object still exists.
    contactHandler(&other.object());
}

// Without withScale the trigger keeps its present size. Only the moves to markers 1 and 15 ask for
// it; a level started at 4 therefore keeps marker 4's scale through the moves that follow.
void TaskTrigger::moveTriggerTo(int n, bool withScale) {
    object().setLocalPosition(marker(n).localPosition());
    object().setLocalRotation(marker(n).localRotation());
    if (withScale) object().setLocalScale(marker(n).localScale());
}

// c must be the task being left: it is not checked against the counter, and a wrong number would
// leave the old marker showing.
void TaskTrigger::switchTask(int c, int n) {
    marker(c).setActive(false);
    marker(c).get<engine::MinimapMarker>()->hide();
    counterOftask = n;
    marker(n).setActive(true);
    marker(n).get<engine::MinimapMarker>()->show();
}

// Waits one frame, then runs the row for the task that is current at that moment, not at the
// moment of contact. A row typically moves the trigger to the next marker, switches the task and
// calls the director.
engine::Sequence TaskTrigger::contactHandler(engine::Ref<engine::SceneObject> other) {
    co_await nextFrame();
    engine::log().info(std::to_string(counterOftask));
    // A body destroyed during the wait has no tag left to match.
    if (!other || !other->compareTag("Player")) co_return;
    // The chain does not run in number order: after 15 it goes 22, 16, 17, 18, 23, 19, 21. Task 20
    // also leads to 19, so the two paths join there. A row's next number must agree in
    // moveTriggerTo and switchTask, or the trigger and the visible marker part ways.
    switch (counterOftask) {
    case 0:
        moveTriggerTo(1, true);
        switchTask(0, 1);
        break;
    case 1:
        moveTriggerTo(2, false);
        gmController->ShoweCutSceneFun();
        switchTask(1, 2);
        break;
    case 2:
        moveTriggerTo(3, false);
        touchPannel->setActive(false);
        // It is the body that entered, not the trigger, that is turned and moved. The target is a
        // fixed local pose, so it depends on that body's parent.
        world().tweens().rotateLocal(*other, engine::TweenSpec{.to = {.y = 73.71f}});
        world().tweens().moveLocal(
            *other, engine::TweenSpec{.to = {.x = -3.620789f, .y = -1.074989f, .z = 15.4294f}});
        switchTask(2, 3);
        break;
    case 3:
        // While the food is still in hand, nothing moves and the counter stays at 3. The check has
        // to come before the steps below, and the player has to enter the trigger again.
        if (GameControllerScript::handFood->activeInHierarchy()) co_return;
        moveTriggerTo(4, false);
        gmController->EatingFun();
        switchTask(3, 4);
        break;
    case 4:
        moveTriggerTo(5, false);
        gmController->ChangeClothFun();
        switchTask(4, 5);
        break;
    case 5:
        moveTriggerTo(6, false);
        // The director is called before switchTask here, so code it runs at once still reads
        // counter 5. In row 8 and from row 11 on the switch comes first, and the call sees the new
        // number.
        gmController->BusCutSceneFun();
        switchTask(5, 6);
        break;
    case 6:
        gmController->RaggingCutSceneFun();
        moveTriggerTo(7, false);
        switchTask(6, 7);
        break;
    case 7:
        moveTriggerTo(8, false);
        switchTask(7, 8);
        break;
    case 8:
        moveTriggerTo(9, false);
        switchTask(8, 9);
        gmController->SeeingCrush();
        break;
    case 9:
        moveTriggerTo(10, false);
        gmController->ClassRoomSceneFun();
        switchTask(9, 10);
        break;
    case 10:
        moveTriggerTo(11, false);
        gmController->KitchenSceneFun();
        switchTask(10, 11);
        break;
    case 11:
        moveTriggerTo(12, false);
        switchTask(11, 12);
        // The only row that calls pannelShow itself. By now the counter is already 12, the start
        // of level 5.
        pannelShow->complefuun();
        break;
    case 12:
        moveTriggerTo(13, false);
        switchTask(12, 13);
        gmController->TalkingWithCrush();
        break;
    case 13:
        moveTriggerTo(14, false);
        switchTask(13, 14);
        gmController->DanceBarFun();
        break;
    case 14:
        moveTriggerTo(15, true);
        switchTask(14, 15);
        break;
    case 15:
        // Jumps to 22, the start marker of level 7, whose row then leads back to 16.
        moveTriggerTo(22, false);
        switchTask(15, 22);
        gmController->CarReachedFun();
        break;
    case 22:
        moveTriggerTo(16, false);
        switchTask(22, 16);
        engine::log().info("22");
        gmController->ChangeClothFun();
        break;
    case 16:
        moveTriggerTo(17, false);
        switchTask(16, 17);
        gmController->DanceBarFun();
        break;
    case 17:
        moveTriggerTo(18, false);
        switchTask(17, 18);
        gmController->ChangeClothFun();
        break;
    case 18:
        moveTriggerTo(23, false);
        switchTask(18, 23);
        gmController->KitchenSceneFun();
        break;
    case 23:
        moveTriggerTo(19, false);
        switchTask(23, 19);
        gmController->ChangeClothFun();
        break;
    case 20:
        // The one row that leaves the new marker's minimap marker hidden.
        moveTriggerTo(19, false);
        // Written out because switchTask would also show marker 19's minimap marker. No row leads
        // to 20; level 9 starts on it.
        marker(20).setActive(false);
        marker(20).get<engine::MinimapMarker>()->hide();
        counterOftask = 19;
        marker(19).setActive(true);
        gmController->ChangeClothFun();
        break;
    case 19:
        moveTriggerTo(21, false);
        switchTask(19, 21);
        gmController->PoolSceneFun();
        break;
    case 21:
        // The trigger stays and the counter keeps 21: entering again repeats these steps.
        engine::log().info("CHANGER");
        marker(21).setActive(false);
        marker(21).get<engine::MinimapMarker>()->hide();
        gameComplete->setActive(true);
        break;
    // Tasks 0 to 23 each have a row, so only a counter outside that range ends here, and nothing
    // changes.
    default:
        break;
    }
}

// ================================================================================================
// binding
// ================================================================================================

void TaskTrigger::bind(engine::Binder<TaskTrigger>& b) {
    // The counts match the highest indexes used in this class: marker 23 and start pose 10.
    b.field("gmController", &TaskTrigger::gmController)
        .field("taskIndication", &TaskTrigger::taskIndication, engine::Need{.count = 24})
        .field("pannelShow", &TaskTrigger::pannelShow)
        .field("gameComplete", &TaskTrigger::gameComplete)
        .field("walkModels", &TaskTrigger::walkModels, engine::Need{.children = 2})
        .field("touchPannel", &TaskTrigger::touchPannel)
        .field("positionForCHarat", &TaskTrigger::positionForCHarat, engine::Need{.count = 11})
        .method("TaskingPosition", &TaskTrigger::TaskingPosition)
        .staticField("counterOftask", &TaskTrigger::counterOftask)
        .staticField("boygirlModel", &TaskTrigger::boygirlModel);
}

} // namespace game
