#pragma once
// TaskHintText: the short hint for the current task ("Take a shower") that stays on the play screen
// while the objective line comes and goes. It shows entry `TaskTrigger.counterOftask` of its hints
// while that task is one of the level being played; once the level's last task is done (its last
// cut scene, then the result panel) the chip is hidden, rather than send the player on to a task of
// the next level. It is hidden too while any of `hiddenWhile` is shown (the result panels, whatever
// ended the level; the last level's "What a day!" panel, after which the counter stays on its task). While
// one of `firstWhile` is shown (the ringing alarm), the chip names what must be done first instead, the same
// entry of `firstHints`: one hint at a time.
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"
#include "engine/ui/ui.h"

namespace game {

class TaskHintText : public engine::Script {
public:
    std::vector<std::string> hints; // entry n is the hint for task n
    std::vector<int> levelOfTask;   // entry n is the level that plays task n (0: none)
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Image> chip; // the hint's backing, hidden with it
    std::vector<engine::Ref<engine::SceneObject>> hiddenWhile;
    std::vector<engine::Ref<engine::SceneObject>> firstWhile;
    std::vector<std::string> firstHints; // entry k is shown while firstWhile[k] is

    void onUpdate() override;
    static void bind(engine::Binder<TaskHintText>& b);
};

} // namespace game
