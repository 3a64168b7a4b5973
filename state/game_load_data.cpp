#include "state/game_load_data.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/services/file_descriptor.h"
#include "engine/services/file_replace.h"
#include "state/game_save_data.h"
#include "state/progress_codec.h"

// Sections: file helpers (bounded read) · SerializeData · DeserializeData

namespace game {
namespace {

// ---- File helpers -------------------------------------------------------------------------------

// A progress file is a few hundred bytes; anything read past this is not looked at.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

std::string systemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

enum class ReadOutcome { Read, Missing, Failed };

// Reads at most kMaxFileBytes of `path` into `bytes`; `reason` is set when it fails.
ReadOutcome readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& reason) {
    // Without O_NONBLOCK, opening a named pipe put in the file's place would wait for a writer.
    engine::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadOutcome::Missing;
        reason = systemError("cannot open " + path, errno);
        return ReadOutcome::Failed;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = path + " is not a regular file";
        return ReadOutcome::Failed;
    }
    bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), kMaxFileBytes));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = systemError("cannot read " + path, errno);
            return ReadOutcome::Failed;
        }
        if (n == 0) break; // the file shrank since fstat
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return ReadOutcome::Read;
}

} // namespace

// ---- SerializeData ------------------------------------------------------------------------------

template <>
ProgressResult GameLoadData::SerializeData<GameSaveData>(const std::string& filePath,
                                                         const GameSaveData& objectType) {
    // What the last load could not read is kept, not written over.
    if (damagedFile_ == filePath) {
        if (std::string why = engine::setAsideDamaged(filePath); !why.empty())
            return ProgressResult::failure(why);
        damagedFile_.clear();
    }
    const std::vector<std::uint8_t> bytes = encodeProgress({objectType.unlockLevel, objectType.vehicleOne});
    std::string why =
        engine::replaceFile(filePath, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    if (!why.empty()) return ProgressResult::failure(why);
    return {};
}

// ---- DeserializeData ----------------------------------------------------------------------------

template <> ProgressResult GameLoadData::DeserializeData<GameSaveData>(const std::string& filePath) {
    std::vector<std::uint8_t> bytes;
    std::string reason;
    const ReadOutcome outcome = readFile(filePath, bytes, reason);
    if (outcome == ReadOutcome::Missing) {
        engine::log().info("File Create");
        return SerializeData(filePath, GameSaveData::Instance());
    }
    engine::log().info("File Exist");
    if (outcome == ReadOutcome::Failed) {
        damagedFile_ = filePath;
        return ProgressResult::failure(reason);
    }

    const ProgressDecoding decoded = decodeProgress(bytes);
    if (!decoded.values) {
        damagedFile_ = filePath;
        return ProgressResult::failure(filePath + ": " + decoded.reason);
    }
    damagedFile_.clear();
    GameSaveData& record = GameSaveData::Instance();
    record.unlockLevel = decoded.values->unlockLevel;
    // Level 1 is always open: a stored unlock below it would lock every level for good, with no
    // save that could ever repair it. Above the last level there is nothing more to unlock, and a
    // value such as INT32_MAX would overflow the next unlock.
    const std::int32_t stored = record.unlockLevel;
    record.unlockLevel = std::clamp(stored, 1, kLevelCount);
    if (record.unlockLevel != stored)
        engine::log().warning(filePath + " holds unlockLevel " + std::to_string(stored) + "; it is read as " +
                              std::to_string(record.unlockLevel));
    record.vehicleOne = decoded.values->vehicleOne;
    return {};
}

} // namespace game
