// The preference store: the file's text form, reading on first use, atomic writes.
//
// The file is text: a first line "studentday-prefs 1", then one "key=value" line per key, the value
// a decimal 32-bit integer and the key with every byte outside '!'..'~', and '%' and '=', written
// as %XX. Anything else makes the whole file damaged.
//
// Sections: text form · store
#include "engine/services/prefs.h"

#include <charconv>
#include <fstream>

#include "engine/core/log.h"
#include "engine/services/file_replace.h"
#include "engine/services/paths.h"

namespace engine {

// --- text form -----------------------------------------------------------------------------------

namespace {

constexpr std::string_view kHeader = "studentday-prefs 1";

// '%' starts an escape and '=' ends the key, so neither may stand raw, and leaving out control
// bytes keeps a line break in a key from splitting its line.
bool plainKeyByte(unsigned char c) {
    return c >= '!' && c <= '~' && c != '%' && c != '=';
}

// Lower-case digits are read too, although writePrefsText writes upper case; -1 marks a byte that
// is no hex digit.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> unescapeKey(std::string_view text) {
    std::string key;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // Both digits must be present: in "a%4" the '%' is at 1 and 1 + 2 reaches the size 3,
            // so the key is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            key.push_back(static_cast<char>(high * 16 + low));
            // Skips the two digits just used; the loop's own step passes the '%'.
            i += 2;
        } else if (plainKeyByte(c)) {
            key.push_back(static_cast<char>(c));
        } else {
            return std::nullopt;
        }
    }
    return key;
}

} // namespace

// Parses line by line and gives up at the first bad line, so a caller never gets part of a file's
// values.
std::optional<std::map<std::string, int, std::less<>>> readPrefsText(std::string_view text,
                                                                     std::string* why) {
    auto fail = [&](std::string reason) -> std::optional<std::map<std::string, int, std::less<>>> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (text.size() > Prefs::kMaxFileSize) return fail("the file is larger than 1 MiB");
    std::map<std::string, int, std::less<>> values;
    std::size_t at = 0;
    int lineNumber = 0;
    while (at < text.size()) {
        // The last line may lack its newline: find then gives npos, which is cut to the text's
        // size, and the next `at` ends the loop.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // Lets a file with CRLF line ends read the same as one with LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lineNumber == 1) {
            if (line != kHeader) return fail("line 1 is not \"" + std::string(kHeader) + "\"");
            continue;
        }
        if (line.empty()) continue;
        const std::string where = "line " + std::to_string(lineNumber);
        // The first '=' is the separator because one inside a key is written %3D; a second one
        // lands in the value and fails the number check.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) return fail(where + " is not key=value");
        const auto key = unescapeKey(line.substr(0, equals));
        if (!key || key->empty()) return fail(where + " has a malformed key");
        const std::string_view number = line.substr(equals + 1);
        int value = 0;
        const auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The number must use up the whole rest of the line: "5x" stops early, "+5" does not parse
        // and 2147483648 is out of range, so all three are refused.
        if (number.empty() || error != std::errc{} || ptr != number.data() + number.size())
            return fail(where + " has no 32-bit integer value");
        // When a key appears twice, the later line wins.
        values[*key] = value;
    }
    if (lineNumber == 0) return fail("the file is empty");
    return values;
}

// The inverse of readPrefsText, with lines in the map's key order: the key "a b" with value -3
// becomes "a%20b=-3".
std::string writePrefsText(const std::map<std::string, int, std::less<>>& values) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out(kHeader);
    out += '\n';
    for (const auto& [key, value] : values) {
        for (const char ch : key) {
            // Unsigned, so that a byte above 127 gives table indexes from 0 to 15 below instead of
            // a negative one.
            const auto c = static_cast<unsigned char>(ch);
            if (plainKeyByte(c)) {
                out += ch;
            } else {
                out += '%';
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        out += '=';
        out += std::to_string(value);
        out += '\n';
    }
    return out;
}

// --- store ---------------------------------------------------------------------------------------

std::filesystem::path Prefs::file() const {
    return file_.empty() ? dataFolder() / "prefs.txt" : file_;
}

// A stored 0 and a missing key look alike here; hasKey tells them apart.
int Prefs::getInt(std::string_view key) {
    load();
    const auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

bool Prefs::hasKey(std::string_view key) {
    load();
    return values_.find(key) != values_.end();
}

bool Prefs::setInt(std::string_view key, int value) {
    // Loading comes first because save writes the whole map: without it, the keys already on disk
    // would be lost.
    load();
    // readPrefsText refuses an empty key, so storing one would make the whole file count as
    // damaged on the next run.
    if (key.empty()) {
        log().warning("Preference not stored: the key is empty");
        return false;
    }
    values_[std::string(key)] = value;
    return save();
}

void Prefs::load() {
    if (loaded_) return;
    // Set before the reading, so a missing or damaged file is looked at and reported only once and
    // later calls keep the values in memory.
    loaded_ = true;
    const std::filesystem::path path = file();
    std::error_code error;
    // No file is an ordinary start: the store is empty, nothing is logged and damaged_ stays
    // false.
    if (!std::filesystem::exists(path, error)) return;
    // A folder or a named pipe in the file's place is refused before it is opened (a pipe would
    // wait for a writer).
    const bool regular = std::filesystem::is_regular_file(path, error);
    std::ifstream in;
    if (regular) in.open(path, std::ios::binary);
    std::string text;
    if (in) {
        // One byte over the limit is asked for, so that a file that is too large yields a text
        // readPrefsText rejects, without reading all of it.
        text.resize(kMaxFileSize + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    std::string why = regular ? "it cannot be opened" : "it is not a regular file";
    // A file shorter than the buffer ends the read with both fail and eof set, which is a success
    // here; a failed open sets no eof and keeps the reason above.
    auto values = regular && (in || in.eof()) ? readPrefsText(text, &why) : std::nullopt;
    if (!values) {
        log().warning("Preference file " + path.string() + " is damaged (" + why +
                      "); starting with no preferences");
        damaged_ = true;
        return;
    }
    values_ = std::move(*values);
}

// Writes every value, not just the changed one, so a later successful save also stores what an
// earlier failed one could not.
bool Prefs::save() {
    const std::filesystem::path path = file();
    // What could not be read is kept, not written over.
    std::string why = damaged_ ? setAsideDamaged(path) : std::string();
    // If the damaged file could not be moved, nothing is written and damaged_ stays set, so the
    // next save tries the move again.
    if (why.empty()) {
        // Cleared before the write: the damaged file is out of the way even if replaceFile then
        // fails, and must not be set aside twice.
        damaged_ = false;
        why = replaceFile(path, writePrefsText(values_));
    }
    if (!why.empty()) {
        log().error("Preference file " + path.string() + " not written: " + why);
        return false;
    }
    return true;
}

} // namespace engine
