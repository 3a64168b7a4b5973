// Durability of the two files the game writes: a child process saves the progress file (or the
// preference file) 1,000 times in a row and is killed with SIGKILL at random moments; after every
// kill the file must hold the values of the last finished save or of the one under way, never
// anything else (a cut-short file, a mix of the two, nothing at all once a save has finished), and
// the folder may hold only the temporary file of the save that was cut short: every save that
// finishes leaves no temporary behind, its own or those of the saves killed before it.
//
// The child is tools/save_loop; it tells on a pipe which step it begins and which it finished.
// The seed of the kill timing is printed; STUDENTDAY_DURABILITY_SEED replays one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/services/prefs.h"
#include "state/progress_codec.h"
#include "tools/save_loop_values.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kSaves = 1000;
constexpr std::int64_t kMaxKills = 1500;
// The test means something only if this many kills landed inside a save; on a busy machine, where
// a sleep lasts far longer than a save, the loop goes on past kSaves until they have.
constexpr std::int64_t kKillsMidSaveWanted = 50;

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

// One child process of the save loop, its standard output on a pipe.
class SaveLoop {
public:
    SaveLoop(const FileKind& kind, const fs::path& dir, std::int64_t first, std::int64_t count) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const std::string firstText = std::to_string(first), countText = std::to_string(count);
        std::vector<std::string> args = {SAVE_LOOP_PATH, kind.name, dir.string(), firstText, countText};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int error = posix_spawn(&pid_, SAVE_LOOP_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
        if (error != 0) throw std::runtime_error("cannot start " SAVE_LOOP_PATH);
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

    // Blocks until the child has written its first line (or ended).
    void awaitFirstLine() {
        while (text_.find('\n') == std::string::npos && readSome()) {
        }
    }

    // Kills the child (if it still runs; with `kill` false it is left to finish), reaps it and
    // reads what it wrote. The exit status.
    int reap(bool kill) {
        if (kill) ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        while (readSome()) {
        }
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
    bool readSome() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            text_.append(buffer, static_cast<std::size_t>(n));
            return true;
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
// system: the saves are then cheap and many more kills fit in the time. STUDENTDAY_DURABILITY_DIR
// picks another folder, a real disk for one.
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
        // Sleeps of a few microseconds should last about that long.
        ::prctl(PR_SET_TIMERSLACK, 1UL);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_P(Durability, KilledAtRandomMomentsTheFileHoldsTheOldOrTheNewValues) {
    const FileKind& kind = GetParam();
    const fs::path file = dir_ / kind.file;
    std::uint32_t seed = std::random_device{}();
    if (const char* given = std::getenv("STUDENTDAY_DURABILITY_SEED"))
        seed = std::uint32_t(std::stoul(given));
    std::mt19937 random(seed);

    double microsPerSave = 1000; // refined from every run that finished a save
    double ranMicros = 0;
    std::int64_t savesTimed = 0;
    std::int64_t next = 0, kills = 0, killsMidSave = 0, temporaries = 0, saves = kSaves;
    while (next < saves) {
        SaveLoop loop(kind, dir_, next, saves - next);
        loop.awaitFirstLine();
        const auto started = Clock::now();
        const double delay = std::uniform_real_distribution<double>(0, 2 * microsPerSave)(random);
        std::this_thread::sleep_for(std::chrono::duration<double, std::micro>(delay));
        // Past kMaxKills (a slow machine) the loop saves the rest unharmed, so the time stays bounded.
        const int status = loop.reap(kills < kMaxKills);
        const double ran = std::chrono::duration<double, std::micro>(Clock::now() - started).count();
        const bool killed = WIFSIGNALED(status);
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "the save loop failed on its own (seed " << seed << ")";

        const auto [begun, done] = loop.steps();
        ASSERT_GE(begun, next);
        const std::string found = kind.contents(file);
        const std::string before = done >= 0  ? kind.expectedAt(done)
                                   : next > 0 ? kind.expectedAt(next - 1)
                                              : std::string("missing");
        const std::string under = kind.expectedAt(begun);
        ASSERT_TRUE(found == before || (begun != done && found == under))
            << kind.file << " after a kill during step " << begun << " holds " << found << "; expected "
            << before << (begun != done ? " or " + under : "") << " (seed " << seed << ")";

        // A finished save removed every temporary before it; one cut short may have left its own.
        const std::int64_t leftBefore = done >= next ? 0 : temporaries;
        temporaries = temporariesBeside(file);
        ASSERT_LE(temporaries, leftBefore + (begun != done ? 1 : 0))
            << "after a kill during step " << begun << ", the last finished " << done << " (seed " << seed
            << ")";

        if (killed) ++kills;
        if (killed && begun != done) ++killsMidSave;
        if (const std::int64_t finished = done + 1 - next; finished > 0) {
            ranMicros += ran;
            savesTimed += finished;
            microsPerSave = ranMicros / double(savesTimed);
        }
        next = std::max(next, done + 1);
        if (next == saves && killsMidSave < kKillsMidSaveWanted && kills < kMaxKills) saves += 100;
    }
    EXPECT_EQ(kind.contents(file), kind.expectedAt(saves - 1));
    EXPECT_GE(killsMidSave, kKillsMidSaveWanted) << "of " << kills << " kills (seed " << seed << ")";
    // The last save finished: nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    std::cout << kind.file << ": " << saves << " saves, " << kills << " kills, " << killsMidSave
              << " during a save, about " << int(microsPerSave) << " us a save, seed " << seed << "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Files, Durability,
    testing::Values(FileKind{"progress", "GameDataFile.bin", progressContents, progressAt},
                    FileKind{"prefs", "prefs.txt", prefsContents, prefsAt}),
    [](const testing::TestParamInfo<FileKind>& info) { return std::string(info.param.name); });

} // namespace
