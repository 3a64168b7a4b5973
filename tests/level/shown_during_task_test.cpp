// Someone who waits where the marker leads: shown while the task chain is at their task and the
// player walks, hidden in a cut scene and at any other task.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "level/shown_during_task.h"
#include "level/task_trigger.h"
#include "state/reset_run.h"

namespace {

TEST(ShownDuringTask, TheFigureWaitsOnlyWhileItsTaskIsWalkedTo) {
    engine::World world;
    engine::SceneObject* figure = nullptr;
    engine::SceneObject* cutSceneCamera = nullptr;
    world.addScene("S", [&](engine::Scene& scene) {
        cutSceneCamera = &scene.createRoot("CutSceneCamera");
        cutSceneCamera->setActive(false);
        auto& waiting = scene.createRoot("Waiting");
        auto& shown = waiting.add<game::ShownDuringTask>();
        shown.task = 12;
        shown.cutSceneCamera = cutSceneCamera;
        figure = &waiting.createChild("Figure");
        figure->setActive(false);
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    struct Row {
        const char* name;
        int task;
        bool cutScene;
        bool shown;
    } const rows[] = {
        {"another task", 11, false, false},
        {"its task, walking", 12, false, true},
        {"its task, in a cut scene", 12, true, false},
        {"the next task", 13, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        game::TaskTrigger::counterOftask = row.task;
        cutSceneCamera->setActive(row.cutScene);
        world.runFrame();
        EXPECT_EQ(figure->activeSelf(), row.shown);
    }
    game::resetRun();
}

} // namespace
