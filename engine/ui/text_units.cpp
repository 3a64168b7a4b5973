/*
 * Converts label text between UTF-8 bytes and UTF-16 code units, letting half a surrogate pair
 * live in the string as three bytes. One decoder serves reading, appending and display, and it
 * accepts those halves. Appending looks back at the last three bytes to join a pair, and only the
 * display step removes or replaces what is left unpaired.
 */
#include "engine/ui/text_units.h"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool highSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool lowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Surrogates are not refused: 0xD83D is written as ED A0 BD, the form in which a pending half is
// stored.
void appendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one sequence at `at`, surrogates' three-byte forms included; U+FFFD and one byte when
// the bytes there start no valid sequence. Returns the code point and sets `length`.
char32_t decodeAt(std::string_view s, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    length = 1;
    if (lead < 0x80) return lead;
    // `least` is the smallest value that needs this many bytes. It rejects overlong forms, such as
    // C0 80, which would decode to 0.
    std::size_t need = 0;
    char32_t c = 0, least = 0;
    if ((lead & 0xE0) == 0xC0)
        need = 1, c = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        need = 2, c = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        need = 3, c = lead & 0x07, least = 0x10000;
    else
        return kReplacement;
    // `length` is still 1 on each failing return, so the caller moves on by one byte and tries
    // again there.
    if (at + need >= s.size()) return kReplacement;
    for (std::size_t i = 1; i <= need; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return kReplacement;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF) return kReplacement;
    length = need + 1;
    return c;
}

} // namespace

std::u16string utf16Units(std::string_view utf8) {
    std::u16string out;
    // No sequence yields more units than it has bytes: four bytes give two units, and the shorter
    // ones give one.
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t length = 0;
        const char32_t c = decodeAt(utf8, at, length);
        at += length;
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D, and its lower
            // ten, 0x200, give 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

void appendUtf16Unit(std::string& utf8, char16_t unit) {
    if (lowSurrogate(unit) && utf8.size() >= 3) {
        std::size_t length = 0;
        const char32_t last = decodeAt(utf8, utf8.size() - 3, length);
        // The length test rules out a failed decode or a shorter character that begins at that
        // offset.
        if (length == 3 && highSurrogate(last)) {
            utf8.resize(utf8.size() - 3);
            // 0xD83D then 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, so the three stored
            // bytes become four.
            appendCodePoint(utf8, 0x10000 + ((last - 0xD800) << 10) + (unit - 0xDC00));
            return;
        }
    }
    appendCodePoint(utf8, unit);
}

std::string displayText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t length = 0;
        const char32_t c = decodeAt(utf8, at, length);
        // Only a high half in last place is still waiting: followed by "x", it shows as U+FFFD and
        // then "x".
        const bool pendingAtEnd = highSurrogate(c) && at + length == utf8.size();
        at += length;
        if (pendingAtEnd) break;
        appendCodePoint(out, highSurrogate(c) || lowSurrogate(c) ? kReplacement : c);
    }
    return out;
}

} // namespace engine
