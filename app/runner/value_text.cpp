/*
 * Turns engine values into one canonical text and brings expected values from scripts into that
 * same form, so that the two can be compared as strings. formatValue picks the form by the type a
 * value holds and calls itself for list elements, while normalizeExpected reads numbers and
 * vectors and writes them back through formatFloat. Both sides must go through formatFloat, since
 * a change on one side alone would make equal numbers differ. printableText stands apart: it
 * escapes messages for display and plays no part in comparing.
 */
#include "app/runner/value_text.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "engine/core/object.h"

namespace game::runner {

std::string formatFloat(float f) {
    if (f == 0.0f) f = 0.0f; // -0 prints as 0: they compare equal
    char buffer[64];
    // Without a precision, to_chars picks the shortest text that reads back to the same float, so
    // 0.1f gives `0.1` and not its long decimal expansion. It writes no terminating zero, so the
    // string is built from the two ends.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
    if (ec != std::errc()) return "nan";
    return std::string(buffer, end);
}

std::string quoteText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Backslashes are escaped along with quotes, so the closing quote stays unambiguous: `a"b`
        // becomes `"a\"b"`.
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

namespace {

// The length of the UTF-8 sequence of a character starting at `at`, or 0 when none starts there.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    // Bytes are compared as unsigned, because plain char may be signed and a byte from 0x80 up
    // would then be negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    // The lead byte gives the length; the second byte's range rules out overlong forms, surrogates
    // and code points past U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only spell code points below 0x80, which take
    // one byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The bytes E0 9F BF would spell U+07FF, which fits in two bytes, so the second byte has
        // to start at A0.
        if (lead == 0xE0) low = 0xA0;
        // ED A0 80 would be U+D800, the first surrogate, so the second byte stops at 9F.
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        // F4 90 80 80 would be U+110000, one past the last code point, so the second byte stops at
        // 8F.
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length test comes first and keeps the reads of the following bytes inside the text when
    // a sequence is cut off at its end.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

} // namespace

std::string printableText(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8Length(text, i);
        // Line feeds and tabs are control characters too and are escaped, so the result is always
        // a single line. The escape byte 0x1B splits into 1 and 11 and becomes `\x1b`.
        if (length == 0 || c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            // Only one byte is passed over, and the next one is judged afresh. A broken sequence
            // therefore costs no valid character after it.
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

namespace {

template <class V> std::string formatVector(const V& v, int n) {
    std::string out = "(";
    for (int i = 0; i < n; ++i) {
        if (i) out += ", ";
        out += formatFloat(v[i]);
    }
    return out + ")";
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A whole text that is one finite number, as a float.
bool readNumber(std::string_view s, float& out) {
    s = trim(s);
    // from_chars does not accept a leading plus, so it is removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    double d = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return false;
    out = static_cast<float>(d);
    // Tested again after narrowing, because a number such as `1e300` is finite as a double but too
    // large for a float.
    return std::isfinite(out);
}

// Looks only at the shape, an optional sign and then digits. The number may still be too long for
// an int, which the caller has to handle.
bool isInteger(std::string_view s) {
    s = trim(s);
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

std::string formatValue(const engine::Value& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return formatFloat(f); }
        std::string operator()(const std::string& s) const { return quoteText(s); }
        std::string operator()(const glm::vec2& v) const { return formatVector(v, 2); }
        std::string operator()(const engine::Vec3& v) const { return formatVector(v, 3); }
        std::string operator()(const glm::vec4& v) const { return formatVector(v, 4); }
        // A null object or component prints as `none`, the same text as an empty value, so
        // `expect` cannot tell them apart.
        std::string operator()(engine::SceneObject* o) const { return o ? o->path() : "none"; }
        std::string operator()(engine::Component* c) const { return c ? c->object().path() : "none"; }
        std::string operator()(const engine::ValueList& list) const {
            std::string out = "[";
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i) out += ", ";
                // Elements go through formatValue again, so nested lists and quoted texts inside a
                // list get their usual form.
                out += formatValue(list[i]);
            }
            return out + "]";
        }
    };
    return std::visit(Visitor{}, value.v);
}

std::string normalizeExpected(std::string_view expected, bool againstFloat) {
    const std::string_view s = trim(expected);
    // Without a float on the other side, whole numbers keep their integer form: `+007` becomes
    // `7`, and `100000` does not turn into `1e+05`.
    if (!againstFloat && isInteger(s)) {
        // Leading zeros and a plus sign do not matter; an integer too long for 32 bits stays text.
        int i = 0;
        std::string_view digits = s.front() == '+' ? s.substr(1) : s;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), i);
        if (ec == std::errc() && end == digits.data() + digits.size()) return std::to_string(i);
        return std::string(s);
    }
    float f = 0;
    if (readNumber(s, f)) return formatFloat(f);
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        std::vector<float> parts;
        std::string_view inner = s.substr(1, s.size() - 2);
        while (true) {
            const auto comma = inner.find(',');
            float part = 0;
            // One part that is not a number makes the whole text ordinary text, returned trimmed
            // but otherwise unchanged.
            if (!readNumber(inner.substr(0, comma), part)) return std::string(s);
            parts.push_back(part);
            if (comma == std::string_view::npos) break;
            inner.remove_prefix(comma + 1);
            // Stops as soon as a fifth part has been read and more follow, so a long list is not
            // collected for nothing.
            if (parts.size() > 4) return std::string(s);
        }
        // One number in parentheses is no vector and stays text; only two to four parts are
        // rewritten.
        if (parts.size() < 2 || parts.size() > 4) return std::string(s);
        std::string out = "(";
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i) out += ", ";
            out += formatFloat(parts[i]);
        }
        return out + ")";
    }
    return std::string(s);
}

} // namespace game::runner
