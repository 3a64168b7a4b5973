/*
 * Types each objective as a sequence of its own that writes to the shared label and keeps a
 * private copy of its text. Numbered typings decide whose copy reaches `shownLine`.
 */
#include "level/text_changer_script.h"

#include "engine/ui/text_units.h"

namespace game {

void TextChangerScript::TextChangerFun(int num) {
    // at() throws for a number outside the list.
    ObjectiveInstructionAnim(numberofStrings.at(num), showDialogue);
}

engine::Sequence TextChangerScript::ObjectiveInstructionAnim(std::string text,
                                                             engine::Ref<engine::Text> textUI) {
    const long typing = ++typings_;
    co_await wait(0.8);
    textUI->text = "";
    // Claimed only after the wait, so an older line stays readable until this one starts typing.
    // Ten code units take about 0.8 + 1.0 + 0.9 = 2.7 seconds in all.
    shownTyping_ = typing;
    std::string typed;
    show(typing, typed);
    const std::u16string characters = engine::utf16Units(text);
    for (const char16_t character : characters) {
        co_await wait(0.1);
        engine::appendUtf16Unit(textUI->text, character);
        engine::appendUtf16Unit(typed, character);
        show(typing, typed);
    }
    co_await wait(0.9);
    textUI->text = "";
    show(typing, "");
}

void TextChangerScript::show(long typing, const std::string& typed) {
    // The number check also keeps an older typing's final clear from wiping a newer line.
    if (engine::Text* line = shownLine.get(); line && typing == shownTyping_) line->text = typed;
}

void TextChangerScript::bind(engine::Binder<TextChangerScript>& b) {
    b.field("numberofStrings", &TextChangerScript::numberofStrings, engine::Need{.count = 12})
        .field("showDialogue", &TextChangerScript::showDialogue)
        .field("shownLine", &TextChangerScript::shownLine)
        .method("TextChangerFun", &TextChangerScript::TextChangerFun);
}

} // namespace game
