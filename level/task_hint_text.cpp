/*
 * Recomputes the hint from scratch on each update: the task counter picks the entry, the level and
 * the open panels decide whether it shows, and an active `firstWhile` object replaces the wording.
 * Label and chip are then written from that one result, so they appear and vanish together.
 */
#include "level/task_hint_text.h"

#include "level/task_trigger.h"
#include "state/game_manager.h"

namespace game {

void TaskHintText::onUpdate() {
    const int task = TaskTrigger::counterOftask;
    // With no entry for the counter, label and chip stay as they were. levelOfTask is indexed
    // under this same check, so it must be at least as long as hints.
    if (task < 0 || static_cast<std::size_t>(task) >= hints.size()) return;
    const auto n = static_cast<std::size_t>(task);
    bool shown = levelOfTask[n] == GameManager::Instance().currentLevel;
    for (const auto& panel : hiddenWhile)
        if (panel && panel->activeInHierarchy()) shown = false;
    const std::string* hint = &hints[n];
    // The first active object wins, and the shorter list ends the search. This changes only the
    // wording: a hint hidden above stays hidden.
    for (std::size_t k = 0; k < firstWhile.size() && k < firstHints.size(); ++k)
        if (firstWhile[k] && firstWhile[k]->activeInHierarchy()) {
            hint = &firstHints[k];
            break;
        }
    // Written only when it changes: a label's text is what the runner prints.
    if (!shown)
        label->text.clear();
    else if (label->text != *hint)
        label->text = *hint;
    if (chip->enabled() != shown) chip->setEnabled(shown);
}

void TaskHintText::bind(engine::Binder<TaskHintText>& b) {
    b.field("hints", &TaskHintText::hints, engine::Need{.count = 24})
        .field("levelOfTask", &TaskHintText::levelOfTask, engine::Need{.count = 24})
        .field("label", &TaskHintText::label)
        .field("chip", &TaskHintText::chip)
        .field("hiddenWhile", &TaskHintText::hiddenWhile)
        .field("firstWhile", &TaskHintText::firstWhile)
        .field("firstHints", &TaskHintText::firstHints);
}

} // namespace game
