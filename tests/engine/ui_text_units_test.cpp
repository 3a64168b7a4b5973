// Labels typed one UTF-16 code unit at a time: the text is never left as broken UTF-8 for display,
// a character outside the basic plane is whole once both halves are in, and two typings that
// interleave on one label leave nothing worse than a replacement mark.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/text_units.h"

namespace {

std::string typed(std::u16string_view units, std::string start = "") {
    for (const char16_t u : units) engine::appendUtf16Unit(start, u);
    return start;
}

TEST(TextUnits, TextsSplitIntoCodeUnitsAndTypeBackWhole) {
    const std::string texts[] = {
        "", "Wake up!", "Café au lait", "日本語", "Smile \xF0\x9F\x98\x80 now", "\xF0\x9F\x8E\x89"};
    for (const std::string& text : texts) {
        const std::u16string units = engine::utf16Units(text);
        EXPECT_EQ(typed(units), text) << text;
        EXPECT_EQ(engine::displayText(text), text) << text;
    }
    EXPECT_EQ(engine::utf16Units("\xF0\x9F\x98\x80").size(), 2u); // two steps for one character
}

TEST(TextUnits, AHalfTypedCharacterIsNotShownUntilItsSecondHalf) {
    std::string label = "Go ";
    engine::appendUtf16Unit(label, u'\xD83D');
    EXPECT_EQ(engine::displayText(label), "Go ");
    engine::appendUtf16Unit(label, u'\xDE00');
    EXPECT_EQ(label, "Go \xF0\x9F\x98\x80");
    // The pending half survives a round through the units, as the label is read back between steps.
    std::string again = typed(u"Go \xD83D");
    EXPECT_EQ(typed(engine::utf16Units(again).substr(3), "Go "), again);
}

TEST(TextUnits, BrokenInputShowsReplacementMarks) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::string mark = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"a\xFF"
         "b",
         "a" + mark + "b"},        // a byte that starts nothing
        {"\xC0\xAF", mark + mark}, // an overlong form
        {"\xE2\x82", mark + mark}, // cut short
        {typed(u"\xD83D"
               u"x\xDE00"),
         mark + "x" + mark}, // two typings interleaved between the halves
    };
    for (const Case& c : cases) EXPECT_EQ(engine::displayText(c.text), c.shown);
}

} // namespace
