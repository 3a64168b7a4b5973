/*
 * Plays an objective line as a timed sequence: a pause, one code unit per tick, a hold, then an
 * empty label. Callers don't wait for it.
 */
#include "level/text_changer_script.h"

#include "engine/ui/text_units.h"

namespace game {

void TextChangerScript::TextChangerFun(int num) {
    // at() throws std::out_of_range for a bad num, a negative one included.
    ObjectiveInstructionAnim(numberofStrings.at(num), showDialogue);
}

// text is taken by value so the sequence owns its copy across the waits. A line of 20 units waits
// 0.8 + 20 × 0.1 + 0.9 = 3.7 in all.
engine::Sequence TextChangerScript::ObjectiveInstructionAnim(std::string text,
                                                             engine::Ref<engine::Text> textUI) {
    co_await wait(0.8);
    textUI->text = "";
    const std::u16string characters = engine::utf16Units(text);
    for (const char16_t character : characters) {
        co_await wait(0.1);
        engine::appendUtf16Unit(textUI->text, character);
    }
    co_await wait(0.9);
    textUI->text = "";
}

void TextChangerScript::bind(engine::Binder<TextChangerScript>& b) {
    b.field("numberofStrings", &TextChangerScript::numberofStrings, engine::Need{.count = 12})
        .field("showDialogue", &TextChangerScript::showDialogue)
        .method("TextChangerFun", &TextChangerScript::TextChangerFun);
}

} // namespace game
