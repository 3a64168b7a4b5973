#include "state/game_load_data.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/services/paths.h"
#include "state/game_save_data.h"
#include "state/progress_codec.h"

// Sections: file helpers (atomic write, bounded read) · SerializeData · DeserializeData

namespace game {
namespace {

// ---- File helpers -------------------------------------------------------------------------------

// A progress file is a few hundred bytes; anything read past this is not looked at.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

std::string systemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closes now and reports the close's own error (a delayed write error shows up here).
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Removes the temporary files that saves killed before their rename left beside `target`
// ("GameDataFile.bin.tmp-" and mkstemp's six characters). Nothing else in the folder is touched.
void removeLeftovers(const std::string& target) {
    const std::filesystem::path file(target);
    const std::string prefix = file.filename().string() + ".tmp-";
    std::error_code error;
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            leftovers.push_back(it->path());
    }
    for (const auto& leftover : leftovers) std::filesystem::remove(leftover, error);
}

// Writes `bytes` to a temporary file beside `target`, syncs it, renames it over `target` and syncs
// the folder. On failure before the rename the temporary file is removed and `target` is untouched.
ProgressResult replaceFileAtomically(const std::string& target, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::path folder = std::filesystem::path(target).parent_path();
    if (folder.empty()) folder = ".";
    std::string tempName = target + ".tmp-XXXXXX";
    FileDescriptor temp(::mkstemp(tempName.data()));
    if (temp.get() < 0)
        return ProgressResult::failure(systemError("cannot create a file beside " + target, errno));

    auto abandon = [&](const std::string& what) {
        const int error = errno;
        ::unlink(tempName.c_str());
        return ProgressResult::failure(systemError(what, error));
    };
    if (!writeAll(temp.get(), bytes)) return abandon("cannot write " + tempName);
    if (::fsync(temp.get()) != 0) return abandon("cannot flush " + tempName);
    if (temp.close() != 0) return abandon("cannot close " + tempName);
    if (::rename(tempName.c_str(), target.c_str()) != 0) return abandon("cannot replace " + target);

    // The new file is in place. A folder that cannot be synced (some file systems refuse) does not
    // undo that, so it is not reported as a failure.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    removeLeftovers(target);
    engine::dataWritten();
    return {};
}

enum class ReadOutcome { Read, Missing, Failed };

// Reads at most kMaxFileBytes of `path` into `bytes`; `reason` is set when it fails.
ReadOutcome readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& reason) {
    // Without O_NONBLOCK, opening a named pipe put in the file's place would wait for a writer.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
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
    return replaceFileAtomically(filePath, encodeProgress({objectType.unlockLevel, objectType.vehicleOne}));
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
    if (outcome == ReadOutcome::Failed) return ProgressResult::failure(reason);

    const ProgressDecoding decoded = decodeProgress(bytes);
    if (!decoded.values) return ProgressResult::failure(filePath + ": " + decoded.reason);
    GameSaveData& record = GameSaveData::Instance();
    record.unlockLevel = decoded.values->unlockLevel;
    record.vehicleOne = decoded.values->vehicleOne;
    return {};
}

} // namespace game
