#include "engine/services/file_replace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

} // namespace

std::string replaceFile(const std::filesystem::path& file, std::string_view bytes) {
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
    dataWritten();
    return {};
}

std::string setAsideDamaged(const std::filesystem::path& file) {
    std::filesystem::path aside = file;
    aside += ".damaged";
    if (::rename(file.c_str(), aside.c_str()) != 0) {
        if (errno == ENOENT) return {};
        return systemError("cannot move the damaged " + file.string() + " aside", errno);
    }
    log().warning("The damaged " + file.filename().string() + " is kept as " + aside.string());
    dataWritten();
    return {};
}

} // namespace engine
