/*
 * Turns the two progress values into a byte graph and back, in memory only. Encoding appends the
 * records to a vector in a fixed order through putInt32 and putString. Decoding runs a Reader over
 * the bytes in that same order and checks record types, ids and member names on the way. The
 * Reader keeps its first failure and hands out zeros and empty strings after it, so decodeProgress
 * can do several reads and check once. A change of layout has to be made on both sides.
 */
#include "state/progress_codec.h"

#include <array>

// Sections: record constants · writer · reader · decodeProgress

namespace game {
namespace {

// ---- Record constants ---------------------------------------------------------------------------

constexpr std::uint8_t kSerializedStreamHeader = 0x00;
constexpr std::uint8_t kClassWithMembersAndTypes = 0x05;
constexpr std::uint8_t kMessageEnd = 0x0B;
constexpr std::uint8_t kBinaryLibrary = 0x0C;
constexpr std::uint8_t kBinaryTypePrimitive = 0x00;
constexpr std::uint8_t kPrimitiveInt32 = 0x08;

constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kHeaderId = -1;
constexpr std::int32_t kLibraryId = 2;

constexpr std::string_view kClassName = "GameSaveData";
constexpr std::array<std::string_view, 2> kMemberNames = {"unlockLevel", "vehicleOne"};

// ---- Writer -------------------------------------------------------------------------------------

void putInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
    // Unsigned bits keep the shifts simple for negative values too: the header id -1 becomes FF FF
    // FF FF, and 1 becomes 01 00 00 00.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

// Length as a 7-bit variable-length integer, then the UTF-8 bytes.
void putString(std::vector<std::uint8_t>& out, std::string_view text) {
    auto length = static_cast<std::uint32_t>(text.size());
    // Seven bits go out per byte, lowest first, with the top bit set while more follow: 300
    // becomes AC 02. The 65-character library name needs the single byte 41.
    while (length >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), text.begin(), text.end());
}

// ---- Reader -------------------------------------------------------------------------------------

// Reads fields front to back; the first failure is kept and every later read fails.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // An empty reason means no failure, so fail must be given a text that is not empty.
    bool failed() const { return !reason_.empty(); }
    const std::string& reason() const { return reason_; }

    void fail(std::string why) {
        if (!failed()) reason_ = std::move(why);
    }

    std::uint8_t byte(std::string_view what) {
        if (failed()) return 0;
        if (left() < 1) {
            cutShort(what);
            return 0;
        }
        return bytes_[pos_++];
    }

    std::int32_t int32(std::string_view what) {
        if (failed()) return 0;
        if (left() < 4) {
            cutShort(what);
            return 0;
        }
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= std::uint32_t{bytes_[pos_++]} << (8 * i);
        return static_cast<std::int32_t>(bits);
    }

    // A length-prefixed string as a view into the bytes.
    std::string_view string(std::string_view what) {
        if (failed()) return {};
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            if (left() < 1) {
                cutShort(what);
                return {};
            }
            const std::uint8_t part = bytes_[pos_++];
            // The fifth byte carries bits 28 to 30, so a value above 07, which includes one with
            // the continuation bit set, is refused. That ends the loop after five bytes at the
            // latest and keeps the length at or below 2147483647.
            if (i == 4 && part > 0x07) {
                fail("length of the " + std::string(what) + " is out of range");
                return {};
            }
            length |= std::uint32_t{part & 0x7Fu} << (7 * i);
            if (!(part & 0x80)) break;
        }
        // Checked before the view is made, so a length larger than the rest of the buffer ends in
        // a failure and not in a view past its end.
        if (length > left()) {
            fail("length " + std::to_string(length) + " of the " + std::string(what) + " exceeds the " +
                 std::to_string(left()) + " bytes left");
            return {};
        }
        // The view points into the caller's buffer and is valid only as long as that is.
        const auto* start = reinterpret_cast<const char*>(bytes_.data() + pos_);
        pos_ += length;
        return {start, length};
    }

private:
    // Cannot wrap below zero, because every read compares with left() before it moves pos_.
    std::size_t left() const { return bytes_.size() - pos_; }
    void cutShort(std::string_view what) {
        fail("cut short at byte " + std::to_string(pos_) + " (" + std::string(what) + ")");
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::string reason_;
};

std::string hexByte(std::uint8_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    return {'0', 'x', digits[value >> 4], digits[value & 0x0F]};
}

} // namespace

// The result is 150 bytes long whatever the values: 17 for the header, 71 for the library, 61 for
// the class with its values and 1 for the end.
std::vector<std::uint8_t> encodeProgress(const ProgressValues& values) {
    std::vector<std::uint8_t> out;
    out.push_back(kSerializedStreamHeader);
    putInt32(out, kRootId);
    putInt32(out, kHeaderId);
    putInt32(out, 1); // major version
    putInt32(out, 0); // minor version

    out.push_back(kBinaryLibrary);
    putInt32(out, kLibraryId);
    putString(out, kProgressLibraryName);

    out.push_back(kClassWithMembersAndTypes);
    putInt32(out, kRootId);
    putString(out, kClassName);
    putInt32(out, static_cast<std::int32_t>(kMemberNames.size()));
    for (auto name : kMemberNames) putString(out, name);
    // The layout lists the type tags of all members first and their primitive kinds after that, so
    // the two loops cannot be merged.
    for (std::size_t i = 0; i < kMemberNames.size(); ++i) out.push_back(kBinaryTypePrimitive);
    for (std::size_t i = 0; i < kMemberNames.size(); ++i) out.push_back(kPrimitiveInt32);
    putInt32(out, kLibraryId);

    // Same order as kMemberNames, because the decoder pairs values with names by position.
    putInt32(out, values.unlockLevel);
    putInt32(out, values.vehicleOne);

    out.push_back(kMessageEnd);
    return out;
}

// ---- decodeProgress -----------------------------------------------------------------------------

ProgressDecoding decodeProgress(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    auto failure = [&in] { return ProgressDecoding{std::nullopt, in.reason()}; };
    auto expectRecord = [&in](std::uint8_t expected, std::string_view what) {
        const std::uint8_t type = in.byte(what);
        if (!in.failed() && type != expected)
            in.fail("expected the " + std::string(what) + ", found record type " + hexByte(type));
    };

    expectRecord(kSerializedStreamHeader, "serialisation header");
    const std::int32_t rootId = in.int32("root id");
    if (!in.failed() && rootId == 0) in.fail("the file has no root object");
    // Read to move past it; the value is not checked.
    in.int32("header id");
    const std::int32_t major = in.int32("major version");
    const std::int32_t minor = in.int32("minor version");
    if (!in.failed() && (major != 1 || minor != 0))
        in.fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));

    expectRecord(kBinaryLibrary, "library record");
    const std::int32_t libraryId = in.int32("library id");
    in.string("library name");

    expectRecord(kClassWithMembersAndTypes, "GameSaveData class record");
    const std::int32_t objectId = in.int32("object id");
    if (!in.failed() && objectId != rootId)
        in.fail("the root object " + std::to_string(rootId) + " is not the class record (object " +
                std::to_string(objectId) + ")");
    if (in.string("class name") != kClassName && !in.failed())
        in.fail("the root object is not a GameSaveData");
    const std::int32_t memberCount = in.int32("member count");
    // The arrays below have two elements, so any other count has to stop here.
    if (!in.failed() && memberCount != 2)
        in.fail("GameSaveData has " + std::to_string(memberCount) + " members, expected 2");
    if (in.failed()) return failure();

    // order[i] is the index into kMemberNames of the i-th member in the file.
    std::array<std::size_t, 2> order{};
    // A file that names vehicleOne first gives order = {1, 0}.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string_view name = in.string("member name");
        if (in.failed()) return failure();
        if (name == kMemberNames[0])
            order[i] = 0;
        else if (name == kMemberNames[1])
            order[i] = 1;
        else {
            in.fail("GameSaveData has an unknown member");
            return failure();
        }
    }
    // Two equal indexes would leave the other member's value at 0 without a word.
    if (order[0] == order[1]) {
        in.fail("GameSaveData names one member twice");
        return failure();
    }
    for (std::size_t i = 0; i < order.size(); ++i)
        if (in.byte("member type") != kBinaryTypePrimitive && !in.failed())
            in.fail("member " + std::string(kMemberNames[order[i]]) + " is not of a primitive type");
    for (std::size_t i = 0; i < order.size(); ++i)
        if (in.byte("member type") != kPrimitiveInt32 && !in.failed())
            in.fail("member " + std::string(kMemberNames[order[i]]) + " is not an Int32");
    const std::int32_t classLibrary = in.int32("library id");
    if (!in.failed() && classLibrary != libraryId)
        in.fail("GameSaveData names library " + std::to_string(classLibrary) + ", the file has library " +
                std::to_string(libraryId));

    std::array<std::int32_t, 2> value{};
    // Puts the values back in kMemberNames order: with order {1, 0} and the stored values 7 and 3,
    // value becomes {3, 7}, so unlockLevel is 3.
    for (std::size_t i = 0; i < order.size(); ++i) value[order[i]] = in.int32("member value");

    // The single test after this also catches a failure in the type tags, the library id or the
    // values above.
    expectRecord(kMessageEnd, "message end");
    if (in.failed()) return failure();
    return {ProgressValues{value[0], value[1]}, {}};
}

} // namespace game
