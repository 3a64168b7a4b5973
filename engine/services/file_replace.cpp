#include "engine/services/file_replace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/file_descriptor.h"
#include "engine/services/paths.h"

namespace engine {
namespace {

// The temporaries of `file` are "NAME.tmp-" and mkstemp's six characters.
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kUniqueLength = 6;

std::string systemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

bool writeAll(int fd, std::string_view bytes) {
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

// Removes the temporaries that replacements killed before their rename left beside `file`.
// Nothing else in the folder is touched.
void removeLeftovers(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const std::string prefix = file.filename().string() + std::string(kTemporaryInfix);
    std::error_code error;
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + kUniqueLength && name.compare(0, prefix.size(), prefix) == 0)
            leftovers.push_back(it->path());
    }
    for (const auto& leftover : leftovers) std::filesystem::remove(leftover, error);
}

// The nth name a damaged copy of `file` may take (1 is "NAME.damaged").
std::filesystem::path damagedCopyName(const std::filesystem::path& file, int n) {
    std::filesystem::path aside = file;
    aside += n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n);
    return aside;
}

} // namespace

namespace {

// The replacement's steps; empty when done, else what failed.
std::string replaceSteps(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::string temporary = file.string() + std::string(kTemporaryInfix) + std::string(kUniqueLength, 'X');
    // mkostemp creates the file with O_CREAT | O_EXCL: a name that exists, a link among them, fails.
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) return systemError("cannot create a file beside " + file.string(), errno);
    auto abandon = [&](const std::string& what) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return systemError(what, error);
    };
    if (!writeAll(fd.get(), bytes)) return abandon("cannot write " + temporary);
    if (::fsync(fd.get()) != 0) return abandon("cannot flush " + temporary);
    if (fd.close() != 0) return abandon("cannot close " + temporary);
    if (::rename(temporary.c_str(), file.c_str()) != 0) return abandon("cannot replace " + file.string());

    // The new file is in place. A folder that cannot be flushed (some file systems refuse) does not
    // undo that, so it is not reported as a failure.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    removeLeftovers(file, folder);
    return {};
}

} // namespace

std::string replaceFile(const std::filesystem::path& file, std::string_view bytes) {
    std::string why = replaceSteps(file, bytes);
    if (why.empty())
        dataWritten(file);
    else
        dataNotWritten(file, why);
    return why;
}

std::string setAsideDamaged(const std::filesystem::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        if (errno == ENOENT) return {};
        return systemError("cannot look at the damaged " + file.string(), errno);
    }
    // Whatever holds a name (an earlier copy, a folder planted there) is kept; the copy takes a free
    // name. Beyond kKeptDamagedCopies the oldest kept file goes, so copies never fill the folder.
    struct Copy {
        std::filesystem::path path;
        bool file;
        timespec changed; // a rename sets it: when the copy was put aside
    };
    std::vector<Copy> copies;
    for (int n = 1; n <= kDamagedNames; ++n) {
        const std::filesystem::path name = damagedCopyName(file, n);
        if (struct stat held{}; ::lstat(name.c_str(), &held) == 0)
            copies.push_back({name, S_ISREG(held.st_mode), held.st_ctim});
    }
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return std::pair(a.changed.tv_sec, a.changed.tv_nsec) <
               std::pair(b.changed.tv_sec, b.changed.tv_nsec);
    });
    std::size_t kept = copies.size();
    for (const Copy& copy : copies)
        if (kept >= kKeptDamagedCopies && copy.file && ::unlink(copy.path.c_str()) == 0) --kept;
    std::filesystem::path free;
    for (int n = 1; n <= kDamagedNames && free.empty(); ++n)
        if (struct stat held{}; ::lstat(damagedCopyName(file, n).c_str(), &held) != 0)
            free = damagedCopyName(file, n);
    std::string why;
    if (free.empty())
        why = "cannot move the damaged " + file.string() + " aside: no free name beside it";
    else if (::rename(file.c_str(), free.c_str()) != 0)
        why = systemError("cannot move the damaged " + file.string() + " aside", errno);
    if (!why.empty()) {
        dataNotWritten(file, why); // the save it makes way for cannot go on
        return why;
    }
    log().warning("The damaged " + file.filename().string() + " is kept as " + free.string());
    dataWritten(free);
    return {};
}

} // namespace engine
