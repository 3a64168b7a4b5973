// Soak: autoplay runs of all ten levels in one process, the game set up afresh for each and
// resetRun() between them, like launches of the app by one player (the data folder, and with it the
// progress and the preferences, is kept across runs). Every run must finish, and what the game
// holds between runs must not grow: whatever a run leaves behind (a log sink, a registry entry, a
// static that still holds a scene's objects) would add up here.
//
// What the game holds is counted exactly: the bytes allocated through operator new and not yet
// deleted (the counting allocator of tests/support replaces the global operator new and delete). The
// allocator's own caches do not count: glibc keeps freed blocks in per-thread caches that fill over
// dozens of runs, and its "in use" figure takes them for a leak. After a few warm-up runs (the
// first creates the files; the pool of sequence frames grows to its high-water mark) the count
// must stay within a small allowance: a leak of 20 bytes a run shows within the twenty runs that
// CI makes; STUDENTDAY_SOAK_RUNS makes more by hand (three hundred hold the same bytes to the byte).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/game.h"
#include "app/runner/runner.h"
#include "child_process.h"
#include "state/reset_run.h"
#include "tests/support/counting_allocator.h"

namespace {

constexpr int kWarmUp = 5;
int runCount() {
    const char* given = std::getenv("STUDENTDAY_SOAK_RUNS");
    return given && std::atoi(given) > kWarmUp ? std::atoi(given) : 20;
}
// What the count may grow by from the end of the warm-up to the last run, all in all.
constexpr std::size_t kAllowedGrowth = 256;

// One app run with the autopilot; its exit code, the run's output in `out`.
int autoplayRun(const std::filesystem::path& dataDir, int character, std::string& out) {
    game::GameSetup setup;
    setup.dataDir = dataDir;
    auto created = game::Game::create(setup);
    if (auto* error = std::get_if<std::string>(&created)) {
        out = *error;
        return -1;
    }
    auto& game = *std::get<std::unique_ptr<game::Game>>(created);
    std::ostringstream log;
    int code = -1;
    {
        game::runner::Runner runner(game.world(), game.registry(), log, log);
        runner.autoplay(character);
        if (game.launch())
            while (runner.betweenFrames()) game.world().runFrame();
        code = runner.ended() ? runner.exitCode() : -1;
    }
    out = log.str();
    return code;
}

TEST(Soak, AutoplayRunsInOneProcessHoldNoMoreAfterEachRun) {
    robustness::ScratchFolder data;
    const int kRuns = runCount();
    std::vector<std::size_t> heap;
    heap.reserve(static_cast<std::size_t>(kRuns)); // the record itself must not grow the count
    for (int run = 0; run < kRuns; ++run) {
        std::string out;
        const int code = autoplayRun(data.path(), run % 2, out);
        ASSERT_EQ(code, 0) << "run " << run << ":\n" << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
        ASSERT_NE(out.find("autoplay: level 10 complete"), std::string::npos) << "run " << run;
        game::resetRun();
        std::string().swap(out); // the test's own, not counted
        heap.push_back(testsupport::liveBytes());
    }
    std::ostringstream trail;
    for (int run = 0; run < kRuns; ++run) trail << heap[run] << (run + 1 < kRuns ? " " : " bytes");
    std::cout << "held after each run: " << trail.str() << "\n";
    EXPECT_LE(heap.back(), heap[kWarmUp - 1] + kAllowedGrowth) << trail.str();
}

} // namespace
