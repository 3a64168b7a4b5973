// Durability of the two files the game writes: a child process saves the progress file (or the
// preference file) and is killed with SIGKILL at each moment of a save in turn; after every kill the
// file must hold the values of the last finished save or of the one under way, never anything else
// (a cut-short file, a mix of the two, nothing at all once a save has finished), and the folder may
// hold only the temporary file of the save that was cut short: every save that finishes leaves no
// temporary behind, its own or those of the saves killed before it.
//
// The child is tools/save_loop; it tells on a pipe which step it begins and which it finished. It
// runs traced (ptrace) and is stopped at every system call: a save changes the folder only through
// system calls, so killing it at the entry of each one in turn reaches every state a kill can leave,
// the same on a fast machine and on a loaded one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// After glibc's <sys/ptrace.h>, whose enum of requests its macros would break.
#include <linux/ptrace.h>

#include "engine/services/prefs.h"
#include "state/progress_codec.h"
#include "tools/save_loop_values.h"

namespace {

namespace fs = std::filesystem;

// Every step is saved by a child of its own, killed at its first system call after it began the
// save, then at its second, and so on, until one finishes the save; then the next step.
constexpr std::int64_t kSaves = 8;

// <linux/ptrace.h> makes every request a plain number, which glibc's prototype refuses.
long trace(int request, pid_t pid, void* address = nullptr, void* data = nullptr) {
    return ::ptrace(static_cast<__ptrace_request>(request), pid, address, data);
}

std::string readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each kind of file: its name in the data folder, what it holds in a comparable text, and what
// step i leaves in it.
struct FileKind {
    const char* name; // the save loop's first argument
    const char* file;
    std::string (*contents)(const fs::path& file);
    std::string (*expectedAt)(std::int64_t step);
};

std::string progressContents(const fs::path& file) {
    if (!fs::exists(file)) return "missing";
    const std::string bytes = readWhole(file);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const game::ProgressDecoding decoded = game::decodeProgress({data, bytes.size()});
    if (!decoded.values) return "undecodable (" + decoded.reason + ")";
    return "unlockLevel " + std::to_string(decoded.values->unlockLevel) + ", vehicleOne " +
           std::to_string(decoded.values->vehicleOne);
}

std::string progressAt(std::int64_t step) {
    const game::ProgressValues v = tools::progressAt(step);
    return "unlockLevel " + std::to_string(v.unlockLevel) + ", vehicleOne " + std::to_string(v.vehicleOne);
}

std::string prefsContents(const fs::path& file) {
    if (!fs::exists(file)) return "missing";
    std::string why;
    const auto values = engine::readPrefsText(readWhole(file), &why);
    if (!values) return "unreadable (" + why + ")";
    std::string text;
    for (const auto& [key, value] : *values) text += key + "=" + std::to_string(value) + ";";
    return text;
}

std::string prefsAt(std::int64_t step) {
    return std::string(tools::kPrefsKey) + "=" + std::to_string(tools::prefsAt(step)) + ";";
}

// One child process of the save loop saving step `step`, traced, its standard output on a pipe.
class SaveLoop {
public:
    SaveLoop(const FileKind& kind, const fs::path& dir, std::int64_t step) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2 failed");
        const std::string stepText = std::to_string(step);
        std::vector<std::string> args = {SAVE_LOOP_PATH, kind.name, dir.string(), stepText, "1"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            // Only what is safe between fork and exec; the child stops at its exec for the tracer.
            ::dup2(fds[1], STDOUT_FILENO);
            trace(PTRACE_TRACEME, 0);
            ::execv(SAVE_LOOP_PATH, argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status))
            throw std::runtime_error("cannot start " SAVE_LOOP_PATH " traced (is ptrace permitted here?)");
        const long options = PTRACE_O_EXITKILL | PTRACE_O_TRACESYSGOOD;
        if (trace(PTRACE_SETOPTIONS, pid_, nullptr, reinterpret_cast<void*>(options)) != 0)
            throw std::runtime_error(std::string("cannot trace the save loop: ") + std::strerror(errno));
    }
    ~SaveLoop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
    }
    SaveLoop(const SaveLoop&) = delete;
    SaveLoop& operator=(const SaveLoop&) = delete;

    // Runs the child until the entry of its `at`-th system call (from 0) after the line that begins
    // its step and kills it there; a child that finishes its step before is let go to its end. It is
    // reaped either way, and what it wrote read. The exit status.
    int killAtSystemCall(int at) {
        int calls = -1; // system calls entered since the step began
        int status = 0;
        int signal = 0;
        for (;;) {
            if (trace(PTRACE_SYSCALL, pid_, nullptr, reinterpret_cast<void*>(long(signal))) != 0)
                throw std::runtime_error(std::string("cannot resume the save loop: ") + std::strerror(errno));
            signal = 0;
            if (::waitpid(pid_, &status, 0) != pid_) throw std::runtime_error("lost the save loop");
            if (!WIFSTOPPED(status)) break; // it ended
            if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                signal = WSTOPSIG(status); // a signal of its own: delivered
                continue;
            }
            readAll();
            const auto [begun, done] = steps();
            if (done >= 0) {
                trace(PTRACE_DETACH, pid_);
                ::waitpid(pid_, &status, 0);
                break;
            }
            if (begun < 0 || !enteringSystemCall()) continue;
            if (++calls == at) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
        }
        pid_ = -1;
        readAll();
        return status;
    }

    // The last step begun and the last finished, from the lines read (-1: none).
    std::pair<std::int64_t, std::int64_t> steps() const {
        std::istringstream in(text_);
        char what = 0;
        std::int64_t step = 0, begun = -1, done = -1;
        while (in >> what >> step) (what == 'b' ? begun : done) = step;
        return {begun, done};
    }

private:
    bool enteringSystemCall() const {
        ptrace_syscall_info info{};
        if (trace(PTRACE_GET_SYSCALL_INFO, pid_, reinterpret_cast<void*>(sizeof info), &info) <= 0)
            throw std::runtime_error(std::string("cannot read the save loop's system call: ") +
                                     std::strerror(errno));
        return info.op == PTRACE_SYSCALL_INFO_ENTRY;
    }

    // What the child has written so far (the pipe does not block).
    void readAll() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            text_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string text_;
};

// The temporary files beside `file`: what a save writes before its rename.
std::int64_t temporariesBeside(const fs::path& file) {
    const std::string prefix = file.filename().string() + ".tmp";
    std::int64_t count = 0;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
    return count;
}

// A kill tests the order of the writes, not the disk's flushing (that is what a power cut would test,
// and no test here can cut the power), so the files go to memory when the machine has a memory file
// system, where the saves are cheap. STUDENTDAY_DURABILITY_DIR picks another folder, a real disk for
// one.
fs::path scratchFolder() {
    if (const char* given = std::getenv("STUDENTDAY_DURABILITY_DIR"); given && *given) return given;
    std::error_code error;
    if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path();
}

class Durability : public testing::TestWithParam<FileKind> {
protected:
    void SetUp() override {
        std::string name = (scratchFolder() / "studentday-durability-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_P(Durability, KilledAtEveryMomentOfASaveTheFileHoldsTheOldOrTheNewValues) {
    const FileKind& kind = GetParam();
    const fs::path file = dir_ / kind.file;
    std::int64_t next = 0, kills = 0, temporaries = 0;
    int killAt = 0;
    while (next < kSaves) {
        SaveLoop loop(kind, dir_, next);
        const int status = loop.killAtSystemCall(killAt);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "the save loop failed on its own at step " << next << " (status " << status << ")";

        const auto [begun, done] = loop.steps();
        ASSERT_EQ(begun, next);
        const std::string found = kind.contents(file);
        const std::string before = done >= 0  ? kind.expectedAt(done)
                                   : next > 0 ? kind.expectedAt(next - 1)
                                              : std::string("missing");
        const std::string under = kind.expectedAt(begun);
        ASSERT_TRUE(found == before || (begun != done && found == under))
            << kind.file << " after a kill at system call " << killAt << " of step " << begun << " holds "
            << found << "; expected " << before << (begun != done ? " or " + under : "");

        // A finished save removed every temporary before it; one cut short may have left its own.
        const std::int64_t leftBefore = done >= next ? 0 : temporaries;
        temporaries = temporariesBeside(file);
        ASSERT_LE(temporaries, leftBefore + (begun != done ? 1 : 0))
            << "after a kill at system call " << killAt << " of step " << begun;

        if (killed) {
            ASSERT_NE(begun, done) << "the child was killed after it finished step " << begun;
            ++kills;
            ++killAt;
        } else {
            killAt = 0;
            next = done + 1;
        }
    }
    EXPECT_EQ(kind.contents(file), kind.expectedAt(kSaves - 1));
    // Each save is at least a create, a write, a flush and a rename.
    EXPECT_GE(kills, 4 * kSaves);
    // The last save finished: nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    std::cout << kind.file << ": " << kSaves << " saves, killed at " << kills << " system calls\n";
}

INSTANTIATE_TEST_SUITE_P(
    Files, Durability,
    testing::Values(FileKind{"progress", "GameDataFile.bin", progressContents, progressAt},
                    FileKind{"prefs", "prefs.txt", prefsContents, prefsAt}),
    [](const testing::TestParamInfo<FileKind>& info) { return std::string(info.param.name); });

} // namespace
