#pragma once
// The progress file's byte format: one GameSaveData record as a binary serialised object graph
// (the published MS-NRBF record layout). Pure functions over byte buffers; no files, no log.
//
// A graph is five records: the serialisation header (root id, header id, version 1.0), a library
// record (id and assembly name), a class record with member types (object id, "GameSaveData", the
// members "unlockLevel" and "vehicleOne", both primitive Int32, library id), the two values as
// little-endian int32 in member order, and the message end. The reader takes the members in either
// order and any library name and id that match; bytes after the message end are ignored.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The display name of the game's code module, written into every file.
inline constexpr std::string_view kProgressLibraryName =
    "StudentDay, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

struct ProgressValues {
    std::int32_t unlockLevel = 1;
    std::int32_t vehicleOne = 1;

    bool operator==(const ProgressValues&) const = default;
};

struct ProgressDecoding {
    std::optional<ProgressValues> values; // set when the bytes hold a GameSaveData graph
    std::string reason;                   // why not, otherwise
};

std::vector<std::uint8_t> encodeProgress(const ProgressValues& values);

// Never reads outside `bytes` and allocates nothing in proportion to what the bytes claim.
ProgressDecoding decodeProgress(std::span<const std::uint8_t> bytes);

} // namespace game
