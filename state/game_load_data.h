#pragma once
// GameLoadData: the reader and writer of the progress file. GameDataHelper holds the one instance;
// it remembers only a file that a load could not read, which the next save keeps aside as
// "GameDataFile.bin.damaged" (and logs where) before it writes the new file. Both operations report
// failure to the caller instead of throwing or logging it: the caller logs one error line with the
// reason and goes on with the in-memory record.
#include <string>
#include <utility>

namespace game {

class GameSaveData;

// The outcome of a load or save. On failure `reason` names the file and what went wrong.
struct [[nodiscard]] ProgressResult {
    bool ok = true;
    std::string reason;

    explicit operator bool() const { return ok; }
    static ProgressResult failure(std::string why) { return {false, std::move(why)}; }
};

class GameLoadData {
public:
    // Writes `objectType` as the root of a new serialised graph to `filePath`. The file is replaced
    // atomically: the new graph goes to a temporary file in the same folder, is flushed to disk and
    // renamed over `filePath`; on failure the old file is left as it was.
    template <class T> ProgressResult SerializeData(const std::string& filePath, const T& objectType);

    // Reads `filePath` into the record in use (T::Instance()), or, when no file is there, logs
    // "File Create" and saves the record in use. On failure the file and the record stay unchanged.
    template <class T> ProgressResult DeserializeData(const std::string& filePath);

private:
    std::string damagedFile_; // read and found damaged, not yet set aside
};

// The one record type the game stores.
template <>
ProgressResult GameLoadData::SerializeData<GameSaveData>(const std::string& filePath,
                                                         const GameSaveData& objectType);
template <> ProgressResult GameLoadData::DeserializeData<GameSaveData>(const std::string& filePath);

} // namespace game
