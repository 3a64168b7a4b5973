#pragma once
// Text labels typed one UTF-16 code unit at a time. A label's text stays a std::string in UTF-8;
// a high surrogate appended on its own is kept at the end of the text in the three-byte form of
// its code unit (as generalised UTF-8 does) until its low half arrives, and the two then become
// the one four-byte character. `displayText` gives the valid UTF-8 to draw or print: a surrogate
// still pending at the end is left out, and a lone surrogate elsewhere shows as U+FFFD.
#include <string>
#include <string_view>

namespace engine {

// The UTF-16 code units of a text. A byte that starts no valid sequence reads as U+FFFD; the
// three-byte form of a lone surrogate reads as that code unit, so a pending half survives.
std::u16string utf16Units(std::string_view utf8);

// Appends one code unit; a low surrogate right after a pending high one completes the character.
void appendUtf16Unit(std::string& utf8, char16_t unit);

// Valid UTF-8 for display (see above).
std::string displayText(std::string_view utf8);

} // namespace engine
