// Soak: fifty autoplay runs of all ten levels in one process, the game set up afresh for each and
// resetRun() between them, like fifty launches of the app by one player (the data folder, and with
// it the progress and the preferences, is kept across runs). Every run must finish, and the heap
// in use after a run must not grow from run to run: whatever a run leaves behind (a log sink, a
// registry entry, a static that still holds a scene's objects) would add up here.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/game.h"
#include "app/runner/runner.h"
#include "child_process.h"
#include "state/reset_run.h"

namespace {

// Runs before the heap is compared: the first run creates the files, and the allocator and the
// pools that keep their high-water mark (the sequence frames) settle in the next twenty or so.
constexpr int kWarmUp = 25;
// STUDENTDAY_SOAK_RUNS runs more by hand (a few hundred tell a slow leak from a high-water mark).
int runCount() {
    const char* given = std::getenv("STUDENTDAY_SOAK_RUNS");
    return given && std::atoi(given) > kWarmUp ? std::atoi(given) : 50;
}
// What the heap in use may grow by from the end of the warm-up to the last run, all in all: a leak
// of a couple of hundred bytes a run shows.
constexpr std::size_t kAllowedGrowth = 4 * 1024;

std::size_t heapInUse() {
    ::malloc_trim(0);
    return ::mallinfo2().uordblks;
}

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

TEST(Soak, FiftyAutoplayRunsInOneProcessKeepTheHeapFlat) {
    robustness::ScratchFolder data;
    const int kRuns = runCount();
    std::vector<std::size_t> heap;
    for (int run = 0; run < kRuns; ++run) {
        std::string out;
        const int code = autoplayRun(data.path(), run % 2, out);
        ASSERT_EQ(code, 0) << "run " << run << ":\n" << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
        ASSERT_NE(out.find("autoplay: level 10 complete"), std::string::npos) << "run " << run;
        game::resetRun();
        heap.push_back(heapInUse());
    }
    std::ostringstream trail;
    for (int run = 0; run < kRuns; ++run) trail << heap[run] / 1024 << (run + 1 < kRuns ? " " : " KiB");
    std::cout << "heap in use after each run: " << trail.str() << "\n";
    EXPECT_LE(heap.back(), heap[kWarmUp - 1] + kAllowedGrowth) << trail.str();
}

} // namespace
