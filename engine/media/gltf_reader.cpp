// Reading a glTF binary. The container and the JSON's structure are checked first (nesting depth
// included); then only the parts asked for are parsed: the header (the node tree, the skeleton, the
// clips' names and the bounds, which are worked out from the positions) at launch, the meshes and
// the clips' keys when the model is first drawn. Everything read is checked before use (accessor
// ranges, indices, the node tree, the skin, animation keys). The only file of the engine that parses
// models, and the only one of the media that includes the JSON parser.
//
// Sections: refusals · the container · JSON in pieces · the file's parts · accessors · the node tree
// and the skin · bounds · meshes · clips · entry points
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/media/model.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// --- refusals ------------------------------------------------------------------------------------

struct Refused {
    // Ends up as the string alternative of readChecked's result, so it is worded for whoever reads
    // the log or the error.
    std::string why;
};

// Being marked as never returning lets functions with a result, such as skipString or parse, end
// in a refusal without a return statement after it.
[[noreturn]] void refuse(std::string why) {
    // A type of its own, so that readChecked catches refusals and nothing else; running out of
    // memory, for one, passes through it.
    throw Refused{std::move(why)};
}

// --- the container -------------------------------------------------------------------------------

constexpr std::uint32_t kMagic = 0x46546C67, kJsonChunk = 0x4E4F534A, kBinChunk = 0x004E4942;

// The caller must have checked that four bytes are there. They are copied because p need not be
// aligned for a 32-bit read.
std::uint32_t read32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v; // glTF binaries are little-endian, as every platform the game runs on
}

// Both members are views into the caller's bytes, which must outlive the container and the File
// built on it.
struct Container {
    std::string_view json;
    std::span<const std::uint8_t> bin; // empty when the file has no binary chunk
};

// The layout read here: 12 bytes of header (magic, version, whole length), then chunks, each with
// 8 bytes of its own header (length, kind). The first chunk's content therefore starts at byte 20.
Container openContainer(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || read32(bytes.data()) != kMagic) refuse("not a glTF binary");
    if (read32(bytes.data() + 4) != 2) refuse("not a glTF 2 binary");
    const std::uint32_t length = read32(bytes.data() + 8);
    // A span longer than the stated length is accepted; the later checks go by the stated length,
    // so bytes after it are ignored.
    if (length > bytes.size()) refuse("the header says the file is longer than it is");
    if (length < 20) refuse("no JSON chunk");
    const std::uint32_t jsonLength = read32(bytes.data() + 12);
    if (read32(bytes.data() + 16) != kJsonChunk) refuse("the first chunk is not JSON");
    // The length is known to be at least 20 by now, so the subtraction cannot wrap. Adding 20 to
    // jsonLength in 32 bits instead could.
    if (jsonLength > length - 20) refuse("the JSON chunk runs past the file");
    if (jsonLength > ModelLimits::jsonBytes)
        refuse("the JSON is larger than " + std::to_string(ModelLimits::jsonBytes >> 20) + " MiB");
    Container c;
    c.json = {reinterpret_cast<const char*>(bytes.data() + 20), jsonLength};
    std::size_t at = 20 + std::size_t{jsonLength};
    // Chunks start at multiples of four: JSON of 5 bytes ends at 25, and the next chunk's header
    // is looked for at 28.
    at = (at + 3) & ~std::size_t{3};
    // With fewer than 8 bytes left, or a second chunk of another kind, bin stays empty and the
    // file is not refused here. File::buffer refuses later if a buffer claims bytes that the chunk
    // does not have.
    if (at + 8 <= length && read32(bytes.data() + at + 4) == kBinChunk) {
        const std::uint32_t binLength = read32(bytes.data() + at);
        if (binLength > length - at - 8) refuse("the binary chunk runs past the file");
        c.bin = bytes.subspan(at + 8, binLength);
    }
    return c;
}

// --- JSON in pieces ------------------------------------------------------------------------------

// A JSON value's text, parsed only when asked for.
struct Piece {
    // Both pointers point into the file's JSON text and own nothing. A piece that was never set
    // has two null pointers and counts as empty.
    const char* begin = nullptr;
    const char* end = nullptr;
    bool empty() const { return begin == end; }
};

// These four characters are all that JSON counts as space. The result may be `end`, so callers
// compare before they read the character.
const char* skipSpace(const char* p, const char* end) {
    while (p != end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    return p;
}

// Past the string whose opening quote is at p.
const char* skipString(const char* p, const char* end) {
    // Starts one past the opening quote, so that quote is not taken for the closing one.
    for (++p; p != end; ++p) {
        const char c = *p;
        if (c == '"') return p + 1;
        // A backslash takes the next character with it, so the \" in "a\"b" does not end the
        // string. When the text stops right after the backslash, the break keeps the loop from
        // stepping past the end.
        if (c == '\\' && ++p == end) break;
    }
    refuse("damaged: a JSON string that never ends");
}

// What a character is to skipValue: most are plain (numbers, names, commas, space).
enum : std::uint8_t { kPlain, kQuote, kOpen, kClose };
// Built at compile time. Characters that are not set here keep the value zero, which is kPlain.
constexpr std::array<std::uint8_t, 256> kCharKinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    kinds['"'] = kQuote;
    kinds['{'] = kinds['['] = kOpen;
    kinds['}'] = kinds[']'] = kClose;
    return kinds;
}();

// Past the value that starts at p (no space before it), which lies `outer` levels deep. Brackets must
// pair and nest no deeper than the limit (the parser then never meets deeper nesting); the rest of
// what is skipped is checked only when it is parsed.
const char* skipValue(const char* p, const char* end, int outer = 0) {
    // The cast matters where char is signed: a byte of a UTF-8 name above 127 would otherwise be a
    // negative index into the table.
    const auto kind = [](char c) { return kCharKinds[static_cast<unsigned char>(c)]; };
    if (p == end) refuse("damaged: the JSON ends early");
    if (kind(*p) == kQuote) return skipString(p, end);
    if (kind(*p) != kOpen) { // a number or a literal
        // Such a value has no end mark of its own; it runs up to a comma, a closing bracket, space
        // or the end of the text. Whether it is a valid number is left to the parser.
        while (p != end && *p != ',' && *p != '}' && *p != ']' && *p != ' ' && *p != '\n' && *p != '\r' &&
               *p != '\t')
            ++p;
        return p;
    }
    // A stack of the closing brackets still awaited: after reading {[ it holds } and ], with depth
    // 2.
    std::array<char, ModelLimits::jsonNesting> open{};
    int depth = 0;
    // The brackets already open round the value count too: with `outer` at 2, the value may open
    // two levels fewer than the limit. It also keeps depth within the size of the stack.
    const int deepest = ModelLimits::jsonNesting - outer;
    // Each turn runs over plain characters and then handles one quote or bracket. The first turn
    // meets the opening bracket at p, and the loop returns as soon as depth is back at zero.
    while (true) {
        while (p != end && kind(*p) == kPlain) ++p;
        if (p == end) refuse("damaged: the JSON ends early");
        switch (kind(*p)) {
        case kQuote: // as skipString, here in the loop: most of what a launch skips is short keys
            // Leaving the loop after a final backslash puts p at the end, which the next check
            // refuses just like a missing quote.
            for (++p; p != end && *p != '"'; ++p)
                if (*p == '\\' && ++p == end) break;
            if (p == end) refuse("damaged: a JSON string that never ends");
            ++p;
            break;
        case kOpen:
            if (depth >= deepest)
                refuse("the JSON nests deeper than " + std::to_string(ModelLimits::jsonNesting) + " levels");
            open[static_cast<std::size_t>(depth++)] = *p == '{' ? '}' : ']';
            ++p;
            break;
        default:
            // depth is at least 1 here, because the value began with an opening bracket and the
            // function returns once the last one is closed. So depth - 1 is a valid index.
            if (open[static_cast<std::size_t>(depth - 1)] != *p)
                refuse("damaged: JSON brackets that do not pair");
            ++p;
            if (--depth == 0) return p;
        }
    }
}

// Calls visit(key, start) for each member of the object at the start of `object` (keys as written,
// unescaped), which returns where the value that starts there ends; returns where the object ends.
template <class Visit> const char* eachMember(Piece object, const char* what, Visit visit) {
    const char* p = skipSpace(object.begin, object.end);
    if (p == object.end || *p != '{') refuse(std::string(what) + ": not a JSON object");
    p = skipSpace(p + 1, object.end);
    if (p != object.end && *p == '}') return p + 1;
    while (true) {
        if (p == object.end || *p != '"') refuse(std::string(what) + ": damaged: a member without a name");
        const char* keyEnd = skipString(p, object.end);
        // keyEnd is one past the closing quote. For "nodes" with its quotes the distance is 7, and
        // taking off both quotes leaves 5 characters.
        const std::string_view key(p + 1, static_cast<std::size_t>(keyEnd - p - 2));
        p = skipSpace(keyEnd, object.end);
        if (p == object.end || *p != ':') refuse(std::string(what) + ": damaged: a member without a value");
        p = skipSpace(p + 1, object.end);
        p = skipSpace(visit(key, p), object.end);
        if (p != object.end && *p == ',') {
            // The next turn demands a quote, so a comma with no member after it is refused.
            p = skipSpace(p + 1, object.end);
            continue;
        }
        if (p == object.end || *p != '}') refuse(std::string(what) + ": damaged: members not separated");
        return p + 1;
    }
}

// The elements of the array that starts at p, each as its text, into `out`; returns where it ends.
// `skip` returns where the element that starts at its argument ends.
template <class Skip>
const char* elementsOf(const char* p, const char* end, const char* what, std::vector<Piece>& out, Skip skip) {
    // The pieces are appended to `out`, which is not cleared. They point into the text and are
    // valid as long as it is.
    if (p == end || *p != '[') refuse(std::string(what) + ": not a JSON array");
    p = skipSpace(p + 1, end);
    if (p != end && *p == ']') return p + 1;
    while (true) {
        const char* valueEnd = skip(p);
        // Stored after skip has returned, so whatever skip itself records for an element, as
        // File::clip does, is recorded before the element's piece.
        out.push_back({p, valueEnd});
        p = skipSpace(valueEnd, end);
        if (p != end && *p == ',') {
            p = skipSpace(p + 1, end);
            continue;
        }
        if (p == end || *p != ']') refuse(std::string(what) + ": damaged: elements not separated");
        return p + 1;
    }
}

Json parse(Piece piece, const std::string& what) {
    try {
        // The parser demands exactly one value in the piece. Its exceptions are turned into
        // refusals here, so callers need no handling of their own.
        return Json::parse(piece.begin, piece.end);
    } catch (const Json::exception&) {
        refuse(what + ": damaged JSON");
    }
}

// --- the file's parts ----------------------------------------------------------------------------

// Typed reads of a JSON object's members, refusing what is not of the kind glTF gives it.
int integerOf(const Json& o, const char* key, int fallback, const std::string& what) {
    const auto it = o.find(key);
    // An absent member gives the fallback. Negative numbers are refused below, so a result of -1
    // can mean nothing but "absent" to callers that pass -1.
    if (it == o.end()) return fallback;
    // The range is tested on the JSON number, before the conversion: 4294967296 read straight into
    // a 32-bit int would typically come out as 0 and pass for a valid index.
    if (!it->is_number_integer() || *it < 0 || *it > std::numeric_limits<int>::max())
        refuse(what + ": '" + key + "' is not a count or an index");
    return it->get<int>();
}

std::string textOf(const Json& o, const char* key, const std::string& what) {
    const auto it = o.find(key);
    // An absent text and an empty one look the same to the caller.
    if (it == o.end()) return {};
    if (!it->is_string()) refuse(what + ": '" + key + "' is not a text");
    return it->get<std::string>();
}

// The numbers of an array member (none when absent); refuses numbers that are not finite.
std::vector<double> numbersOf(const Json& o, const char* key, const std::string& what) {
    // The length of the list is not checked here. The callers use the list when it has the size
    // they need (3, 4 or 16) and otherwise fall back to a default.
    std::vector<double> out;
    const auto it = o.find(key);
    if (it == o.end()) return out;
    if (!it->is_array()) refuse(what + ": '" + key + "' is not a list of numbers");
    for (const Json& v : *it) {
        if (!v.is_number() || !std::isfinite(v.get<double>())) refuse(what + ": a number that is not finite");
        out.push_back(v.get<double>());
    }
    return out;
}

// Returns a reference into `list`, so the list must outlive its use.
const Json& objectAt(const Json& list, int index, const std::string& what) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) refuse(what + ": no such entry");
    const Json& o = list[static_cast<std::size_t>(index)];
    if (!o.is_object()) refuse(what + ": not a JSON object");
    return o;
}

// A glTF file with its JSON cut into its top-level parts; the small parts are parsed at once (the
// materials when first asked for), the long lists (accessors, buffer views, animations) an entry at
// a time.
class File {
public:
    // The pieces cut here, and the spans that buffer() hands out, point into `bytes`, so the bytes
    // must stay in place for the life of the File.
    explicit File(std::span<const std::uint8_t> bytes) : container_(openContainer(bytes)) {
        const Piece whole{container_.json.data(), container_.json.data() + container_.json.size()};
        // One pass over the text: the long lists are cut into their entries on the way.
        const char* end = eachMember(whole, "the file", [&](std::string_view key, const char* p) {
            const auto entry = [&](const char* at) { return skipValue(at, whole.end, 2); }; // in a list
            // The nesting passed to skipValue counts the brackets already open: 1 inside the
            // file's object, 2 inside one of its lists, 3 inside a clip of the list. A new list
            // cut this way must keep that count right, or the depth limit shifts.
            if (key == "accessors") return elementsOf(p, whole.end, "accessors", accessors_, entry);
            if (key == "bufferViews") return elementsOf(p, whole.end, "bufferViews", bufferViews_, entry);
            if (key == "animations")
                return elementsOf(p, whole.end, "animations", animations_,
                                  [&](const char* at) { return clip(at); });
            // Parts with keys that are not used are skipped through here as well, so their
            // brackets and nesting are checked even though nothing parses them.
            const Piece value{p, skipValue(p, whole.end, 1)};
            if (key == "nodes") nodes_ = list(value, "nodes");
            if (key == "meshes") meshes_ = list(value, "meshes");
            if (key == "skins") skins_ = list(value, "skins");
            if (key == "materials") materialsText_ = value;
            if (key == "buffers") buffers_ = list(value, "buffers");
            return value.end;
        });
        // Space is allowed after the object because glTF pads the JSON chunk with spaces to a
        // multiple of four bytes.
        if (skipSpace(end, whole.end) != whole.end) refuse("damaged: more than one JSON value");
    }

    const Json& nodes() const { return nodes_; }
    const Json& meshes() const { return meshes_; }
    const Json& skins() const { return skins_; }
    // Parsed at the first call: only the meshes' decoding asks for them.
    const Json& materials() const {
        // The text is dropped after parsing, so a later call goes straight to the parsed list.
        // This changes members from a const method: two threads must not make the first call on
        // one File together.
        if (!materialsText_.empty()) {
            materials_ = list(materialsText_, "materials");
            materialsText_ = {};
        }
        return materials_;
    }
    const std::vector<Piece>& animations() const { return animations_; }
    // The text of each clip's name (empty where it has none), found while the clips were cut.
    const std::vector<Piece>& clipNames() const { return clipNames_; }

    // Parses the entry's text anew at each call and returns it by value; nothing is kept. Elements
    // calls it once and copies out what it needs.
    Json accessor(int index, const std::string& what) const {
        return entry(accessors_, index, what, "accessor");
    }
    Json bufferView(int index, const std::string& what) const {
        return entry(bufferViews_, index, what, "buffer view");
    }
    // The bytes of buffer `index`: the binary chunk, which is the only buffer a glTF binary of the
    // game may have.
    std::span<const std::uint8_t> buffer(int index, const std::string& what) const {
        const Json& b = objectAt(buffers_, index, what + ": its buffer");
        // Without a uri, buffer 0 stands for the binary chunk; a buffer with a uri would have its
        // bytes elsewhere.
        if (index != 0 || b.contains("uri")) refuse(what + ": a buffer outside the file");
        const int length = integerOf(b, "byteLength", 0, what + ": its buffer");
        if (static_cast<std::size_t>(length) > container_.bin.size())
            refuse(what + ": the buffer is longer than the binary chunk");
        // The buffer may be shorter than the chunk, which is padded: a buffer of 10 bytes sits in
        // a chunk of 12. The padding is cut off here, so no accessor can reach it.
        return container_.bin.first(static_cast<std::size_t>(length));
    }

private:
    static Json list(Piece value, const char* what) {
        Json j = parse(value, what);
        if (!j.is_array()) refuse(std::string(what) + ": not a list");
        return j;
    }
    static Json entry(const std::vector<Piece>& list, int index, const std::string& what, const char* kind) {
        if (index < 0 || static_cast<std::size_t>(index) >= list.size()) refuse(what + ": no such " + kind);
        Json j = parse(list[static_cast<std::size_t>(index)], what);
        if (!j.is_object()) refuse(what + ": the " + kind + " is not a JSON object");
        return j;
    }

    // Past the clip that starts at `at`, its members walked to find its name: what a launch reads of
    // the clips, without a second pass over their channels.
    const char* clip(const char* at) {
        // Where the clip ends is not known until its members have been walked, so the end of the
        // whole text is the bound.
        const char* end = container_.json.data() + container_.json.size();
        Piece name;
        const char* clipEnd = eachMember({at, end}, "a clip", [&](std::string_view key, const char* value) {
            const char* valueEnd = skipValue(value, end, 3); // in a clip of the file's list
            if (key == "name") name = {value, valueEnd};
            return valueEnd;
        });
        // Pushed for a clip without a name too, as an empty piece. elementsOf then adds the clip
        // itself to animations_, so the same index in both lists means the same clip.
        clipNames_.push_back(name);
        return clipEnd;
    }

    Container container_;
    Json nodes_ = Json::array(), meshes_ = Json::array(), skins_ = Json::array(), buffers_ = Json::array();
    mutable Json materials_ = Json::array();
    mutable Piece materialsText_;
    std::vector<Piece> accessors_, bufferViews_, animations_, clipNames_;
};

// --- accessors -----------------------------------------------------------------------------------

constexpr int kByte = 5120, kUnsignedByte = 5121, kShort = 5122, kUnsignedShort = 5123, kUnsignedInt = 5125,
              kFloat = 5126;

// Zero stands for a type that is not supported, MAT2 for instance, and makes the Elements
// constructor refuse the accessor.
int componentsOf(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    if (type == "MAT4") return 16;
    return 0;
}

int componentBytes(int componentType) {
    switch (componentType) {
    case kUnsignedByte:
    case kByte:
        return 1;
    case kUnsignedShort:
    case kShort:
        return 2;
    case kUnsignedInt:
    case kFloat:
        return 4;
    default:
        return 0;
    }
}

// An accessor whose every element lies inside its buffer view and buffer; reads elements as floats
// (normalised integers scaled to 0..1, other integers as they are).
class Elements {
public:
    // All range checks are made here, once. at(), floats3() and index() then read without
    // checking, so their callers must keep i below count() and c below width(). The File's bytes
    // must outlive the object.
    Elements(const File& file, int index, const std::string& what) : what_(what) {
        const Json a = file.accessor(index, what);
        if (a.contains("sparse")) refuse(what + ": sparse accessors are not supported");
        width_ = componentsOf(textOf(a, "type", what));
        type_ = integerOf(a, "componentType", 0, what);
        size_ = componentBytes(type_);
        if (width_ == 0 || size_ == 0) refuse(what + ": an unknown accessor type");
        const auto normalized = a.find("normalized");
        normalized_ = normalized != a.end() && normalized->is_boolean() && normalized->get<bool>();
        count_ = static_cast<std::size_t>(integerOf(a, "count", 0, what));
        // Relied on further down: count_ - 1 cannot wrap in the span below, and a clip's channel
        // has at least one key, so taking its last time is valid.
        if (count_ == 0) refuse(what + ": an empty accessor");
        const int viewIndex = integerOf(a, "bufferView", -1, what);
        if (viewIndex < 0) refuse(what + ": the accessor has no buffer view");
        const Json v = file.bufferView(viewIndex, what);
        const std::span<const std::uint8_t> data = file.buffer(integerOf(v, "buffer", -1, what), what);
        // The size of one element without gaps: three floats make 12 bytes.
        const std::size_t element = static_cast<std::size_t>(width_) * static_cast<std::size_t>(size_);
        const auto viewLength = static_cast<std::uint64_t>(integerOf(v, "byteLength", 0, what));
        const auto viewOffset = static_cast<std::uint64_t>(integerOf(v, "byteOffset", 0, what));
        const auto offset = static_cast<std::uint64_t>(integerOf(a, "byteOffset", 0, what));
        const auto stride = static_cast<std::size_t>(integerOf(v, "byteStride", 0, what));
        // A missing or zero stride means that the elements follow each other without gaps.
        stride_ = stride != 0 ? stride : element;
        if (stride_ < element || stride_ > 252) refuse(what + ": a bad byte stride");
        // In 64 bits: nothing here can wrap for counts and offsets that fit in an int.
        const std::uint64_t span = std::uint64_t{stride_} * (count_ - 1) + element;
        // The last element needs its own bytes but not a full stride: 10 positions of 12 bytes at
        // a stride of 32 span 32 * 9 + 12 = 300 bytes. Comparing with what is left after the
        // offset, once the offset is known to fit, avoids a sum that could overflow.
        if (offset > viewLength || span > viewLength - offset)
            refuse(what + ": the accessor runs past its buffer view");
        // The accessor was checked against its view; this checks the view against the buffer.
        // Together they place each element inside the binary chunk.
        if (viewOffset > data.size() || viewLength > data.size() - viewOffset)
            refuse(what + ": the buffer view runs past its buffer");
        base_ = data.data() + viewOffset + offset;
    }

    std::size_t count() const { return count_; }
    int width() const { return width_; }
    int componentType() const { return type_; }

    // A count of 0 accepts any number of entries. No accessor has that count itself, since the
    // constructor refuses empty ones.
    void expect(int width, std::size_t count) const {
        if (width_ != width) refuse(what_ + ": expected " + std::to_string(width) + " components");
        if (count != 0 && count_ != count)
            refuse(what_ + ": expected " + std::to_string(count) + " entries, found " +
                   std::to_string(count_));
    }

    float at(std::size_t i, int c) const {
        const unsigned char* p =
            base_ + stride_ * i + static_cast<std::size_t>(c) * static_cast<std::size_t>(size_);
        float out = 0.0f;
        switch (type_) {
        case kFloat:
            // Copied, since a stride or an offset may leave the number unaligned.
            std::memcpy(&out, p, 4);
            if (!std::isfinite(out)) refuse(what_ + ": a number that is not finite");
            return out;
        case kUnsignedByte:
            // Normalised, 51 becomes 0.2 and 255 becomes 1; otherwise 51 stays 51.
            return normalized_ ? *p / 255.0f : *p;
        case kUnsignedShort: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized_ ? v / 65535.0f : v;
        }
        case kUnsignedInt: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            // Divided in double, because a float cannot hold 4294967295 exactly. Without
            // normalising, values above 16777216 may be rounded, which is why index() exists
            // beside this method.
            return normalized_ ? static_cast<float>(v / 4294967295.0) : static_cast<float>(v);
        }
        case kByte: {
            const auto v = static_cast<std::int8_t>(*p);
            // The signed range has one more step below zero than above: -128 / 127 would fall just
            // under -1, so it is raised to -1.
            return normalized_ ? std::max(v / 127.0f, -1.0f) : v;
        }
        // This is kShort: the constructor lets in six component types, and the other five have
        // their cases above.
        default: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return normalized_ ? std::max(v / 32767.0f, -1.0f) : v;
        }
        }
    }

    // Element i of an accessor of three floats (positionsOf checks that it is one), as at() reads it.
    Vec3 floats3(std::size_t i) const {
        // Reads 12 bytes in one go with no look at the component type, so it is valid for VEC3
        // float accessors alone.
        float f[3];
        std::memcpy(f, base_ + stride_ * i, sizeof f);
        if (!std::isfinite(f[0]) || !std::isfinite(f[1]) || !std::isfinite(f[2]))
            refuse(what_ + ": a number that is not finite");
        return Vec3(f[0], f[1], f[2]);
    }

    // Stays in integers throughout: read as a float, index 16777217 would become 16777216 and name
    // another vertex. It reads the first component, so callers check for a width of 1 first.
    std::uint32_t index(std::size_t i) const {
        const unsigned char* p = base_ + stride_ * i;
        switch (type_) {
        case kUnsignedByte:
            return *p;
        case kUnsignedShort: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case kUnsignedInt: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default:
            refuse(what_ + ": indices must be unsigned integers");
        }
    }

private:
    std::string what_;
    // Points into the file's bytes at the first element, with the offsets of both the view and the
    // accessor already added.
    const unsigned char* base_ = nullptr;
    std::size_t count_ = 0, stride_ = 0;
    int width_ = 0, size_ = 0, type_ = 0;
    bool normalized_ = false;
};

// --- the node tree and the skin ------------------------------------------------------------------

struct Node {
    std::string name;
    std::vector<int> children;
    // Indices into the file's lists of meshes and skins, -1 for none. They are not checked against
    // those lists until placedPrimitives.
    int mesh = -1, skin = -1;
    // Empty when the file leaves them out.
    std::vector<double> matrix, translation, rotation, scale;
};

std::vector<Node> readNodes(const File& file) {
    std::vector<Node> nodes;
    for (std::size_t i = 0; i < file.nodes().size(); ++i) {
        // Errors go by the node's number until its name has been read, and by its name after that.
        const std::string what = "node " + std::to_string(i);
        const Json& o = objectAt(file.nodes(), static_cast<int>(i), what);
        Node n;
        n.name = textOf(o, "name", what);
        const std::string named = "node '" + n.name + "'";
        if (const auto children = o.find("children"); children != o.end()) {
            if (!children->is_array()) refuse(named + ": its children are not a list");
            for (const Json& c : *children) {
                // With the range checked here, parents() can use a child as an index without a
                // test of its own.
                if (!c.is_number_integer() || c < 0 || c >= file.nodes().size())
                    refuse(named + ": no such child node");
                n.children.push_back(c.get<int>());
            }
        }
        n.mesh = integerOf(o, "mesh", -1, named);
        n.skin = integerOf(o, "skin", -1, named);
        n.matrix = numbersOf(o, "matrix", named);
        n.translation = numbersOf(o, "translation", named);
        n.rotation = numbersOf(o, "rotation", named);
        n.scale = numbersOf(o, "scale", named);
        nodes.push_back(std::move(n));
    }
    return nodes;
}

Mat4 localMatrix(const Node& n) {
    // A full matrix takes the place of the three separate parts.
    if (n.matrix.size() == 16) {
        Mat4 m;
        // Both glTF and glm store matrices by columns, so the numbers go over in order: number 12
        // lands in m[3][0], the x of the translation.
        for (int i = 0; i < 16; ++i)
            m[i / 4][i % 4] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        return m;
    }
    // Built as translation * rotation * scale, so a point is scaled first, then turned, then
    // moved. A part that is missing leaves the matrix as it is.
    Mat4 m{1.0f};
    if (n.translation.size() == 3)
        m = glm::translate(m, Vec3(n.translation[0], n.translation[1], n.translation[2]));
    // glTF writes a quaternion as x, y, z, w, while this constructor takes w first; hence index 3
    // comes before 0, 1 and 2.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(
            glm::normalize(Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]))));
    if (n.scale.size() == 3) m = glm::scale(m, Vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

// The parent of every node (-1 for roots); refuses a node with two parents and a tree that loops.
std::vector<int> parents(const std::vector<Node>& nodes) {
    const std::size_t n = nodes.size();
    std::vector<int> parent(n, -1);
    for (std::size_t i = 0; i < n; ++i)
        for (int c : nodes[i].children) {
            // Also refuses a node that lists itself, and one that lists the same child twice.
            if (parent[static_cast<std::size_t>(c)] != -1 || static_cast<std::size_t>(c) == i)
                refuse("node '" + nodes[i].name + "': a node has two parents");
            parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
        }
    // Two nodes that are each other's child have one parent each and pass the test above. Climbing
    // from either never reaches a root, so more steps than there are nodes proves a loop.
    // globalMatrix and readSkin climb without a guard and need this check done first.
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t steps = 0;
        for (int at = parent[i]; at != -1; at = parent[static_cast<std::size_t>(at)])
            if (++steps > n) refuse("the node tree loops");
    }
    return parent;
}

// Climbs from the node to its root, putting each parent's matrix on the left: root * parent *
// node. The result takes a point of the node's own space to the model's space.
Mat4 globalMatrix(const std::vector<Node>& nodes, const std::vector<int>& parent, int node) {
    Mat4 out{1.0f};
    for (int at = node; at != -1; at = parent[static_cast<std::size_t>(at)])
        out = localMatrix(nodes[static_cast<std::size_t>(at)]) * out;
    return out;
}

struct Skeleton {
    // A joint's parent stands before it in this list, so its parent index is lower than its own,
    // or -1 for a joint without one.
    std::vector<ModelJoint> joints;
    std::vector<int> nodeToJoint; // -1 for nodes that are no bone
    std::vector<int> skinToJoint; // the skin's joint order to ours (parents first)
};

Skeleton readSkin(const File& file, const std::vector<Node>& nodes, const std::vector<int>& parent) {
    Skeleton s;
    s.nodeToJoint.assign(nodes.size(), -1);
    // nodeToJoint is filled even without a skin, since readClips looks up each channel's node in
    // it.
    if (file.skins().empty()) return s;
    if (file.skins().size() > 1) refuse("more than one skin");
    const Json& skin = objectAt(file.skins(), 0, "the skin");
    std::vector<int> joints;
    if (const auto list = skin.find("joints"); list != skin.end() && list->is_array())
        for (const Json& j : *list) {
            if (!j.is_number_integer() || j < 0 || j >= nodes.size()) refuse("a bone that is no node");
            joints.push_back(j.get<int>());
        }
    if (joints.empty() || joints.size() > ModelLimits::joints)
        refuse("a skin of " + std::to_string(joints.size()) + " bones (1 to " +
               std::to_string(ModelLimits::joints) + " are supported)");
    // From a node to its position in the skin's own list, -1 for a node that is no bone. It also
    // finds a node that is listed twice.
    std::vector<int> skinOf(nodes.size(), -1);
    for (std::size_t j = 0; j < joints.size(); ++j) {
        const auto node = static_cast<std::size_t>(joints[j]);
        if (skinOf[node] != -1) refuse("a node that is two bones");
        // A ModelJoint holds translation, rotation and scale apart, and each channel of a clip
        // drives one of them; a matrix does not come in those parts.
        if (nodes[node].matrix.size() == 16) refuse("a bone placed by a matrix");
        skinOf[node] = static_cast<int>(j);
    }
    // The nearest ancestor that is a bone; depth orders parents before children.
    const std::size_t count = joints.size();
    std::vector<int> jointParent(count, -1);
    std::vector<std::size_t> depth(count, 0);
    // Climbs from each bone to its root. The first bone met on the way is the parent; each bone
    // met adds one to the depth, while other nodes are passed over. Three bones in a chain get the
    // depths 0, 1 and 2.
    for (std::size_t j = 0; j < count; ++j) {
        for (int at = parent[static_cast<std::size_t>(joints[j])]; at != -1;
             at = parent[static_cast<std::size_t>(at)]) {
            if (skinOf[static_cast<std::size_t>(at)] != -1) {
                if (jointParent[j] == -1) jointParent[j] = skinOf[static_cast<std::size_t>(at)];
                ++depth[j];
            }
        }
    }
    std::vector<std::size_t> order(count);
    for (std::size_t j = 0; j < count; ++j) order[j] = j;
    // A parent has fewer bones above it than its child, so sorting by depth puts it first. The
    // stable sort keeps the skin's order among bones of equal depth, so the result does not vary
    // between runs.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });
    s.skinToJoint.assign(count, 0);
    // order goes from our index to the skin's, skinToJoint the other way: with order {2, 0, 1},
    // skinToJoint is {1, 2, 0}.
    for (std::size_t k = 0; k < count; ++k) s.skinToJoint[order[k]] = static_cast<int>(k);
    std::vector<Mat4> inverse(count, Mat4{1.0f});
    // Without these matrices each bone keeps the identity, which is what glTF prescribes.
    if (const int matrices = integerOf(skin, "inverseBindMatrices", -1, "the skin"); matrices >= 0) {
        const Elements e(file, matrices, "the skin's inverse bind matrices");
        // One matrix of 16 numbers for each bone, in the order of the skin's list; they are
        // therefore stored by j here and picked through `order` below.
        e.expect(16, count);
        for (std::size_t j = 0; j < count; ++j)
            for (int c = 0; c < 16; ++c) inverse[j][c / 4][c % 4] = e.at(j, c);
    }
    // k counts in our order and j is the same bone's place in the skin's list; joints, jointParent
    // and inverse go by j.
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t j = order[k];
        const Node& node = nodes[static_cast<std::size_t>(joints[j])];
        ModelJoint joint;
        joint.name = node.name;
        // jointParent holds a place in the skin's list and has to be turned into our order.
        // skinToJoint must be complete before this loop.
        joint.parent = jointParent[j] == -1 ? -1 : s.skinToJoint[static_cast<std::size_t>(jointParent[j])];
        if (node.translation.size() == 3)
            joint.translation = Vec3(node.translation[0], node.translation[1], node.translation[2]);
        if (node.rotation.size() == 4)
            joint.rotation = glm::normalize(
                Quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                     static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
        if (node.scale.size() == 3) joint.scale = Vec3(node.scale[0], node.scale[1], node.scale[2]);
        joint.inverseBind = inverse[j];
        s.nodeToJoint[static_cast<std::size_t>(joints[j])] = static_cast<int>(k);
        s.joints.push_back(std::move(joint));
    }
    return s;
}

// --- the meshes' places --------------------------------------------------------------------------

// A primitive of the file with where it is drawn: through the bones (no place) or at its node's place.
struct Placed {
    // Points into the File's parsed meshes, so the File must outlive the list.
    const Json* primitive;
    // Empty means skinned. readBounds and readPrimitive choose between the two kinds by this
    // alone.
    std::optional<Mat4> place;
    std::string what;
};

// Every primitive of every node that has a mesh, in node order; checks that a skinned model has
// nothing rigid in it.
std::vector<Placed> placedPrimitives(const File& file, const std::vector<Node>& nodes,
                                     const std::vector<int>& parent, const Skeleton& skeleton) {
    std::vector<Placed> out;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        if (node.mesh < 0) continue;
        const std::string named = "node '" + node.name + "'";
        // readSkin has refused files with more than one skin, so 0 is the sole index that can be
        // valid.
        if (node.skin >= 0 && node.skin != 0) refuse(named + ": no such skin");
        const Json& mesh = objectAt(file.meshes(), node.mesh, named + ": its mesh");
        const bool skinned = node.skin == 0 && !skeleton.joints.empty();
        if (node.skin == 0 && skeleton.joints.empty()) refuse(named + ": no such skin");
        const auto primitives = mesh.find("primitives");
        if (primitives == mesh.end() || !primitives->is_array())
            refuse(named + ": a mesh without primitives");
        // A mesh that several nodes use is listed once for each of them, with that node's place,
        // and so is read and counted each time.
        for (const Json& p : *primitives) {
            if (!p.is_object()) refuse(named + ": a primitive that is not a JSON object");
            out.push_back({&p,
                           skinned ? std::nullopt
                                   : std::optional<Mat4>(globalMatrix(nodes, parent, static_cast<int>(i))),
                           named});
        }
    }
    // Together with the refusal of empty accessors, this makes sure that readBounds meets at least
    // one vertex and does not leave its starting values in the box.
    if (out.empty()) refuse("no mesh to draw");
    // A rigid part in a skinned model would not follow the bones: keep to one kind per file.
    if (!skeleton.joints.empty())
        for (const Node& node : nodes)
            if (node.mesh >= 0 && node.skin != 0) refuse("node '" + node.name + "': a mesh without the skin");
    return out;
}

// Gives the accessor's index, or -1 when the primitive has no such attribute or no attributes at
// all.
int attributeOf(const Json& primitive, const char* name) {
    const auto attributes = primitive.find("attributes");
    if (attributes == primitive.end() || !attributes->is_object()) return -1;
    return integerOf(*attributes, name, -1, std::string("the attribute ") + name);
}

Elements positionsOf(const File& file, const Json& primitive) {
    // 4 is glTF's number for separate triangles, and also what it means when the mode is left out.
    const int mode = integerOf(primitive, "mode", 4, "a primitive");
    if (mode != 4) refuse("a primitive that is not triangles");
    const int position = attributeOf(primitive, "POSITION");
    if (position < 0) refuse("a primitive without positions");
    Elements positions(file, position, "POSITION");
    // Any count will do here: this accessor sets the number of vertices that the primitive's other
    // attributes must match.
    positions.expect(3, 0);
    // floats3 copies raw floats, so its callers depend on this test.
    if (positions.componentType() != kFloat) refuse("POSITION: expected floats");
    return positions;
}

// --- bounds --------------------------------------------------------------------------------------

// The box of every position as drawn at rest (rigid parts at their node's place); counts the
// vertices against the limit.
void readBounds(const File& file, const std::vector<Placed>& placed, ModelAsset& out) {
    // The box starts inside out, at the far ends of the float range, so the first vertex sets both
    // corners.
    out.boundsMin = Vec3(std::numeric_limits<float>::max());
    out.boundsMax = Vec3(-std::numeric_limits<float>::max());
    std::size_t vertexTotal = 0;
    for (const Placed& p : placed) {
        const Elements positions = positionsOf(file, *p.primitive);
        vertexTotal += positions.count();
        // Tested after each primitive. Both ways of reading a model come through here before any
        // mesh is decoded, so readPrimitive does not repeat the limit.
        if (vertexTotal > ModelLimits::vertices)
            refuse("more than " + std::to_string(ModelLimits::vertices) + " vertices");
        for (std::size_t i = 0; i < positions.count(); ++i) {
            Vec3 v = positions.floats3(i);
            // Positions of a skinned primitive are taken as stored, without applying any bone.
            if (p.place) v = Vec3(*p.place * glm::vec4(v, 1.0f));
            out.boundsMin = glm::min(out.boundsMin, v);
            out.boundsMax = glm::max(out.boundsMax, v);
        }
    }
}

// --- meshes --------------------------------------------------------------------------------------

void readPrimitive(const File& file, const Placed& placed, const Skeleton& skeleton, ModelAsset& out,
                   std::size_t& indexTotal) {
    const Json& p = *placed.primitive;
    const Elements positions = positionsOf(file, p);
    const std::size_t n = positions.count();
    ModelPrimitive prim;
    // The number of positions fixes the vertex count n; normals, colours, bones and weights are
    // all required to have n entries.
    prim.vertices.resize(n);
    for (std::size_t i = 0; i < n; ++i) prim.vertices[i].position = positions.floats3(i);
    // Without normals in the file, the vertices keep the default of ModelVertex.
    if (const int a = attributeOf(p, "NORMAL"); a >= 0) {
        const Elements e(file, a, "NORMAL");
        e.expect(3, n);
        for (std::size_t i = 0; i < n; ++i)
            prim.vertices[i].normal = Vec3(e.at(i, 0), e.at(i, 1), e.at(i, 2));
    }
    if (const int a = attributeOf(p, "COLOR_0"); a >= 0) {
        const Elements e(file, a, "COLOR_0");
        // Colours may have three or four components. Any width other than 3 must be 4, and the
        // next line checks the count for the width of 3 too. Three components get an alpha of 1.
        if (e.width() != 3) e.expect(4, n);
        e.expect(e.width(), n);
        for (std::size_t i = 0; i < n; ++i)
            prim.vertices[i].colour =
                glm::vec4(e.at(i, 0), e.at(i, 1), e.at(i, 2), e.width() == 4 ? e.at(i, 3) : 1.0f);
    }
    glm::vec4 base{1.0f};
    if (const int material = integerOf(p, "material", -1, "a primitive"); material >= 0) {
        const Json& mat = objectAt(file.materials(), material, "its material");
        if (const auto pbr = mat.find("pbrMetallicRoughness"); pbr != mat.end() && pbr->is_object()) {
            // The factor stays at 1 in all four channels, which changes nothing, unless the
            // material gives exactly four numbers.
            const std::vector<double> f = numbersOf(*pbr, "baseColorFactor", "its material");
            if (f.size() == 4) base = glm::vec4(f[0], f[1], f[2], f[3]);
        }
        // Any other alpha mode, and a missing one, leaves the primitive unblended.
        prim.blend = textOf(mat, "alphaMode", "its material") == "BLEND";
    }
    // The material's colour is worked into the vertices: a vertex red of 0.5 under a factor of 0.5
    // becomes 0.25. It has to come after COLOR_0 is read, which would overwrite it.
    for (ModelVertex& v : prim.vertices) v.colour *= base;
    if (!placed.place) {
        if (attributeOf(p, "JOINTS_0") < 0 || attributeOf(p, "WEIGHTS_0") < 0)
            refuse("a skinned primitive without bones");
        const Elements joints(file, attributeOf(p, "JOINTS_0"), "JOINTS_0");
        const Elements weights(file, attributeOf(p, "WEIGHTS_0"), "WEIGHTS_0");
        joints.expect(4, n);
        weights.expect(4, n);
        for (std::size_t i = 0; i < n; ++i) {
            for (int c = 0; c < 4; ++c) {
                const float j = joints.at(i, c);
                // Tested while still a float, before the conversion to an index into skinToJoint.
                if (j < 0.0f || j >= static_cast<float>(skeleton.joints.size()))
                    refuse("JOINTS_0: no such bone");
                // The file numbers bones in the skin's order, the model in ours. The result is
                // stored in a byte, so ModelLimits::joints must not go above 256.
                prim.vertices[i].joints[c] =
                    static_cast<std::uint8_t>(skeleton.skinToJoint[static_cast<std::size_t>(j)]);
                prim.vertices[i].weights[c] = weights.at(i, c);
            }
        }
    } else {
        const Mat4& place = *placed.place;
        // Normals need the transposed inverse to stay at right angles to the surface under uneven
        // scaling: with x scaled by 2, the normal (1, 1, 0) turns into (0.5, 1, 0) before it is
        // normalised.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(place)));
        for (ModelVertex& v : prim.vertices) {
            v.position = Vec3(place * glm::vec4(v.position, 1.0f));
            const Vec3 nrm = normalMatrix * v.normal;
            // A normal of zero length cannot be normalised without dividing by zero, so it becomes
            // straight up.
            v.normal = glm::length(nrm) > 0.0f ? glm::normalize(nrm) : Vec3(0.0f, 1.0f, 0.0f);
        }
    }
    if (const int indices = integerOf(p, "indices", -1, "a primitive"); indices >= 0) {
        const Elements e(file, indices, "indices");
        e.expect(1, 0);
        if (e.count() % 3 != 0) refuse("indices: not a whole number of triangles");
        // Adds up over the whole file, as the caller passes the same total for each primitive. The
        // limit is tested before memory is taken for this primitive's indices.
        indexTotal += e.count();
        if (indexTotal > ModelLimits::indices)
            refuse("more than " + std::to_string(ModelLimits::indices) + " indices");
        prim.indices.resize(e.count());
        for (std::size_t i = 0; i < e.count(); ++i) {
            prim.indices[i] = e.index(i);
            // Indices count within their own primitive, so the bound is this primitive's n and not
            // the file's total.
            if (prim.indices[i] >= n) refuse("indices: a vertex past the end");
        }
    } else {
        // Without indices, each three vertices in a row are a triangle. Writing out 0, 1, 2 and so
        // on gives every primitive an index list.
        if (n % 3 != 0) refuse("POSITION: not a whole number of triangles");
        indexTotal += n;
        if (indexTotal > ModelLimits::indices)
            refuse("more than " + std::to_string(ModelLimits::indices) + " indices");
        prim.indices.resize(n);
        for (std::size_t i = 0; i < n; ++i) prim.indices[i] = static_cast<std::uint32_t>(i);
    }
    out.primitives.push_back(std::move(prim));
}

// --- clips ---------------------------------------------------------------------------------------

// The clips' names; with `keys`, their channels and lengths too.
void readClips(const File& file, const Skeleton& skeleton, bool keys, ModelAsset& out) {
    if (file.animations().size() > ModelLimits::clips)
        refuse("more than " + std::to_string(ModelLimits::clips) + " clips");
    // Counts the keys over all clips and channels; a time list shared by several channels counts
    // once for each.
    std::size_t keyTotal = 0;
    for (std::size_t i = 0; i < file.animations().size(); ++i) {
        const Piece& piece = file.animations()[i];
        ModelClip clip;
        if (!keys) {
            // Only the name: the keys' long lists stay unparsed.
            const Piece value = file.clipNames()[i];
            // The piece is the value as written, quotes included; for a clip without a name it has
            // length zero.
            const std::string_view text(value.begin, static_cast<std::size_t>(value.end - value.begin));
            // Without a backslash there is nothing to unescape, so the name is what stands between
            // the quotes: "Walk" is 6 characters long here and gives 4. Anything else goes through
            // the parser.
            if (text.size() >= 2 && text.front() == '"' && text.find('\\') == std::string_view::npos) {
                clip.name = text.substr(1, text.size() - 2); // a plain name, as every clip has
            } else if (!value.empty()) {
                const Json name = parse(value, "a clip's name");
                if (!name.is_string()) refuse("a clip's name is not a text");
                clip.name = name.get<std::string>();
            }
            out.clips.push_back(std::move(clip));
            continue;
        }
        const Json a = parse(piece, "a clip");
        if (!a.is_object()) refuse("a clip that is not a JSON object");
        clip.name = textOf(a, "name", "a clip");
        const std::string named = "clip '" + clip.name + "'";
        const Json samplers = a.contains("samplers") ? a["samplers"] : Json::array();
        const auto channels = a.find("channels");
        if (channels != a.end() && !channels->is_array()) refuse(named + ": its channels are not a list");
        if (channels != a.end())
            for (const Json& c : *channels) {
                if (!c.is_object()) refuse(named + ": a channel that is not a JSON object");
                const auto target = c.find("target");
                if (target == c.end() || !target->is_object()) refuse(named + ": a channel for no node");
                const int node = integerOf(*target, "node", -1, named);
                // nodeToJoint has one entry for each node, so this is the check that the node
                // exists.
                if (node < 0 || static_cast<std::size_t>(node) >= skeleton.nodeToJoint.size())
                    refuse(named + ": a channel for no node");
                const int joint = skeleton.nodeToJoint[static_cast<std::size_t>(node)];
                const std::string path = textOf(*target, "path", named);
                ModelChannel ch;
                if (path == "translation")
                    ch.path = ModelChannel::Path::Translation;
                else if (path == "rotation")
                    ch.path = ModelChannel::Path::Rotation;
                else if (path == "scale")
                    ch.path = ModelChannel::Path::Scale;
                else
                    continue;            // morph weights: nothing here has morph targets
                if (joint < 0) continue; // a node that is no bone does not move in the drawing
                const Json& s =
                    objectAt(samplers, integerOf(c, "sampler", -1, named), named + ": its sampler");
                // Cubic splines store three values for each key, a tangent on either side of the
                // value, so the output would not match the one value per key expected below.
                if (textOf(s, "interpolation", named) == "CUBICSPLINE")
                    refuse(named + ": cubic spline keys are not supported");
                const Elements times(file, integerOf(s, "input", -1, named), named + " key times");
                times.expect(1, 0);
                // A rotation is a quaternion of four numbers; a translation or a scale has three,
                // and the fourth place of the stored value is not written.
                const int width = ch.path == ModelChannel::Path::Rotation ? 4 : 3;
                const Elements values(file, integerOf(s, "output", -1, named), named + " key values");
                // Checks that there is exactly one value for each time, so both can be read with
                // the same index.
                values.expect(width, times.count());
                keyTotal += times.count();
                if (keyTotal > ModelLimits::keys)
                    refuse("more than " + std::to_string(ModelLimits::keys) + " animation keys");
                ch.joint = joint;
                ch.times.resize(times.count());
                ch.values.resize(times.count());
                for (std::size_t i = 0; i < times.count(); ++i) {
                    ch.times[i] = times.at(i, 0);
                    // Two keys at the same time are allowed, so 0, 1, 1, 2 passes and 0, 2, 1 is
                    // refused.
                    if (ch.times[i] < 0.0f || (i > 0 && ch.times[i] < ch.times[i - 1]))
                        refuse(named + ": key times that go back");
                    for (int k = 0; k < width; ++k) ch.values[i][k] = values.at(i, k);
                    if (ch.path == ModelChannel::Path::Rotation) {
                        // Brought to length 1 here. One too short to divide by becomes 0, 0, 0, 1,
                        // which is no turn, with w last as in the file.
                        const float len = glm::length(ch.values[i]);
                        ch.values[i] = len > 1e-6f ? ch.values[i] / len : glm::vec4(0, 0, 0, 1);
                    }
                }
                // The times never go back, so the last one is the channel's greatest. The clip
                // lasts as long as its longest channel: ends at 1.2 and 2.0 give 2.0.
                clip.duration = std::max(clip.duration, ch.times.back());
                clip.channels.push_back(std::move(ch));
            }
        out.clips.push_back(std::move(clip));
    }
}

// --- entry points --------------------------------------------------------------------------------

ModelAsset read(std::span<const std::uint8_t> bytes, bool whole) {
    // The order matters: parents() checks the tree that readSkin and placedPrimitives climb, and
    // the skeleton must be ready before primitives are placed. The File has to live to the end,
    // since `placed` points into it.
    const File file(bytes);
    const std::vector<Node> nodes = readNodes(file);
    const std::vector<int> parent = parents(nodes);
    const Skeleton skeleton = readSkin(file, nodes, parent);
    const std::vector<Placed> placed = placedPrimitives(file, nodes, parent, skeleton);
    ModelAsset out;
    readBounds(file, placed, out);
    // Copied and not moved, because readPrimitive still needs the number of joints.
    out.joints = skeleton.joints;
    readClips(file, skeleton, whole, out);
    // Without `whole`, normals, colours, bone weights and indices are not looked at, so damage
    // there does not show until the full read.
    if (whole) {
        std::size_t indexTotal = 0;
        for (const Placed& p : placed) readPrimitive(file, p, skeleton, out, indexTotal);
    }
    return out;
}

std::variant<ModelAsset, std::string> readChecked(std::span<const std::uint8_t> bytes, bool whole) {
    // Tested before anything of the content is read.
    if (bytes.size() > ModelLimits::fileBytes)
        return "larger than " + std::to_string(ModelLimits::fileBytes >> 20) + " MiB";
    try {
        return read(bytes, whole);
    } catch (const Refused& r) {
        // The text becomes the variant's second alternative. A model that was partly read is
        // dropped while the exception unwinds, so callers get a complete result or a reason.
        return r.why;
    }
}

} // namespace

// Reads the header's parts as well, so it does not depend on readModelHeader having been called
// before.
std::variant<ModelAsset, std::string> readModel(std::span<const std::uint8_t> bytes) {
    return readChecked(bytes, true);
}

// The result has the joints, the bounds and the clips' names, but no primitives, and its clips
// have no channels.
std::variant<ModelAsset, std::string> readModelHeader(std::span<const std::uint8_t> bytes) {
    return readChecked(bytes, false);
}

} // namespace engine
