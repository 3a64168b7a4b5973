#pragma once
// TextChangerScript: types a numbered objective line into the play screen's label one UTF-16 code unit
// at a time, then clears it. Sequences on the same label interleave; nothing stops a running one.
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/core/sequence.h"
#include "engine/scene/binder.h"
#include "engine/ui/ui.h"

namespace game {

class TextChangerScript : public engine::Script {
public:
    std::vector<std::string> numberofStrings; // entry k is objective text k; 1 to 11 are shown
    engine::Ref<engine::Text> showDialogue;   // the label the texts are typed into

    // Starts the typing sequence for entry num on showDialogue; returns at once.
    void TextChangerFun(int num);

    static void bind(engine::Binder<TextChangerScript>& b);

private:
    engine::Sequence ObjectiveInstructionAnim(std::string text, engine::Ref<engine::Text> textUI);
};

} // namespace game
