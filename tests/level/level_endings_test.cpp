// Each level's ending: which step opens the level-complete panel (at once, or at the end of the cut
// scene its last task starts), and level 10's game-complete object instead of the panel.
#include <string>
#include <vector>

#include "tests/level/gameplay_fixture.h"

namespace leveltest {
namespace {

class LevelEndings : public GameplayTest {};

TEST_F(LevelEndings, TheLastTaskOfEachLevelOpensThePanelAtItsStep) {
    struct Row {
        int level;
        std::vector<int> tasks; // in play order; the last one ends the level
        int framesToPanel;      // after the last task's handler frame; -1: game complete instead
    };
    const Row rows[] = {
        {1, {0, 1, 2, 3}, 300}, // the eating sequence, 5 s
        {2, {4, 5}, 810},       // the bus sequence, 1.5 s + 12 s
        {3, {6, 7, 8}, 600},    // seeing the crush, 10 s
        {4, {9, 10, 11}, 0},    // task 11 itself (task 10's kitchen scene does not end the level)
        {5, {12, 13}, 300},     // the dance sequence
        {6, {14, 15}, 0},       // the car reached
        {7, {22, 16}, 300},     // the dance sequence
        {8, {17, 18}, 300},     // the kitchen sequence, with the counter at 23
        {9, {20, 19}, 300},     // the pool sequence
        {10, {21}, -1},         // game complete
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("level " + std::to_string(row.level));
        load(0);
        startLevel(row.level);
        // The contact at a task, run up to its handler's frame.
        auto reach = [&](int task) {
            ASSERT_EQ(game::TaskTrigger::counterOftask, task);
            if (task == 3) {
                cast.director->PickUpFoodFun(); // the snacks leave the table after 1.2 s
                frames(80);
            }
            contact(cast.playerBody());
            frames(1);
        };
        for (std::size_t i = 0; i + 1 < row.tasks.size(); ++i) {
            reach(row.tasks[i]);
            frames(900); // any cut scene the task started plays out
            EXPECT_FALSE(cast.levelCompleted->activeSelf()) << "after task " << row.tasks[i];
        }
        reach(row.tasks.back());
        if (row.framesToPanel < 0) {
            frames(900);
            EXPECT_TRUE(cast.gameComplete->activeSelf());
            EXPECT_FALSE(cast.levelCompleted->activeSelf());
            continue;
        }
        if (row.framesToPanel > 0) {
            frames(row.framesToPanel - 1);
            EXPECT_FALSE(cast.levelCompleted->activeSelf()) << "one frame early";
            frames(1);
        }
        EXPECT_TRUE(cast.levelCompleted->activeSelf());
        EXPECT_FALSE(cast.gameComplete->activeSelf());
    }
}

} // namespace
} // namespace leveltest
