#pragma once
// TaskHintText: the short hint for the current task ("Take a shower") that stays on the play screen
// while the objective line comes and goes. It shows entry `TaskTrigger.counterOftask` of its hints.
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
    engine::Ref<engine::Text> label;

    void onUpdate() override;
    static void bind(engine::Binder<TaskHintText>& b);
};

} // namespace game
