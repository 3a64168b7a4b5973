// The progress file: a save as the game does it (new graph to a temporary file, flushed to disk,
// renamed over the old one, folder flushed) and a load of an existing file (open, read, decode).
//
// The file goes to a fresh folder under $STUDENTDAY_BENCH_DIR, else the system's temporary folder:
// a save's time is the disk's flush, so run it on the disk the game's data folder lives on.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/services/paths.h"
#include "state/game_data_helper.h"
#include "state/game_save_data.h"
#include "state/reset_run.h"

namespace {

namespace fs = std::filesystem;

// A data folder of its own for one benchmark, removed afterwards.
class ScratchDataFolder {
public:
    ScratchDataFolder() {
        const char* given = std::getenv("STUDENTDAY_BENCH_DIR");
        const fs::path base = given && *given ? fs::path(given) : fs::temp_directory_path();
        std::string name = (base / "studentday-bench-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) throw fs::filesystem_error("mkdtemp", base, {});
        path_ = name;
        game::resetRun();
        engine::setDataFolder(path_);
    }
    ~ScratchDataFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

private:
    fs::path path_;
};

void BM_ProgressSave(benchmark::State& state) {
    ScratchDataFolder folder;
    auto& record = game::GameSaveData::Instance();
    for (auto _ : state) {
        record.unlockLevel = record.unlockLevel % 10 + 1;
        if (!game::GameDataHelper::SaveProgess()) {
            state.SkipWithError("the save failed");
            break;
        }
    }
}
BENCHMARK(BM_ProgressSave)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ProgressLoad(benchmark::State& state) {
    ScratchDataFolder folder;
    game::GameSaveData::Instance().unlockLevel = 7;
    if (!game::GameDataHelper::SaveProgess()) {
        state.SkipWithError("the first save failed");
        return;
    }
    for (auto _ : state) {
        if (!game::GameDataHelper::LoadProgress()) {
            state.SkipWithError("the load failed");
            break;
        }
        benchmark::DoNotOptimize(game::GameSaveData::Instance().unlockLevel);
    }
}
BENCHMARK(BM_ProgressLoad)->Unit(benchmark::kMicrosecond);

} // namespace
