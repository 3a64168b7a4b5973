#pragma once
// How the headless runner writes a value: `true` / `false`, integers in decimal, floats as the
// shortest text that reads back to the same float, vectors `(x, y, z)`, texts in double quotes
// (`\"`, `\\` and a line break `\n` escaped), objects as their path from the scene root (a
// component as its object's), lists `[a, b]`, and `none`. `expect` compares in this same form.
#include <string>
#include <string_view>

#include "engine/scene/value.h"

namespace game::runner {

std::string formatFloat(float f);
std::string quoteText(std::string_view text);
// A message that may hold bytes from outside (a script line, an option), made safe to show: control
// characters, DEL and bytes that are not UTF-8 are written as \xNN, so a terminal or a page shows
// all of it (a NUL no longer ends it) and nothing in it acts on the terminal.
std::string printableText(std::string_view text);
std::string formatValue(const engine::Value& value);

// The text an expected value from a script compares as: numbers and vectors are read and written
// again in the runner's form ("1.0" and "1" are the same float, "(1,2, 3)" is "(1, 2, 3)"); any
// other text is compared as it is written. Against a float, a whole number is read as a float too
// ("100000" is the float written "1e+05").
std::string normalizeExpected(std::string_view expected, bool againstFloat = false);

} // namespace game::runner
