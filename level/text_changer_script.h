#pragma once
// TextChangerScript: types a numbered objective line into the play screen's label one UTF-16 code unit
// at a time, then clears it. Sequences on the same label interleave; nothing stops a running one.
// The label is what the game keeps; the line the player reads is `shownLine`, which shows only the
// typing that started typing last: a newer line replaces an older one there instead of the two
// mixing their letters (level 3 types its objective and, at once, the ragging scene's).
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
    engine::Ref<engine::Text> shownLine;      // the line drawn for the player; none: the label is drawn

    // Starts the typing sequence for entry num on showDialogue; returns at once.
    void TextChangerFun(int num);

    static void bind(engine::Binder<TextChangerScript>& b);

private:
    engine::Sequence ObjectiveInstructionAnim(std::string text, engine::Ref<engine::Text> textUI);
    // What `shownLine` shows of the typing numbered `typing`: nothing unless it is the latest one.
    void show(long typing, const std::string& typed);

    long typings_ = 0;     // typings started
    long shownTyping_ = 0; // the one `shownLine` shows (the last to start typing)
};

} // namespace game
