#include "level/task_hint_text.h"

#include "level/task_trigger.h"

namespace game {

void TaskHintText::onUpdate() {
    const int task = TaskTrigger::counterOftask;
    if (task < 0 || static_cast<std::size_t>(task) >= hints.size()) return;
    // Written only when it changes: a label's text is what the runner prints.
    if (label->text != hints[static_cast<std::size_t>(task)])
        label->text = hints[static_cast<std::size_t>(task)];
}

void TaskHintText::bind(engine::Binder<TaskHintText>& b) {
    b.field("hints", &TaskHintText::hints, engine::Need{.count = 24}).field("label", &TaskHintText::label);
}

} // namespace game
