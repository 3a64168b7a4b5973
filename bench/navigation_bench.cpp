// The navigation query over the town's baked mesh: a path from one end of the town to the other
// (nearest points, A* over the polygons, the funnel), timed one by one; "median_us" is the median
// query, "allocs" the heap allocations a query makes, "bytes" the size of the baked file, "build_ms"
// how long the query took to build over the mesh (what the town's load pays).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <variant>
#include <vector>

#include "engine/motion/nav_mesh.h"
#include "engine/motion/nav_query.h"
#include "tests/support/counting_allocator.h"

namespace {

constexpr const char* kTown = "assets/navigation/GamePlay.nav";

void PathAcrossTheTown(benchmark::State& state) {
    auto read = engine::readNavMeshFile(kTown);
    if (auto* why = std::get_if<std::string>(&read)) {
        state.SkipWithError(why->c_str());
        return;
    }
    const auto building = std::chrono::steady_clock::now();
    const engine::NavQuery query(std::get<engine::NavMesh>(std::move(read)));
    const double buildSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - building).count();
    // The home's back yard in the north to the school's far corner in the south.
    const auto from = query.nearest({-10, 0, 40}, {4, 4, 4});
    const auto to = query.nearest({-20, 0, -52}, {4, 4, 4});
    if (!from || !to) {
        state.SkipWithError("the ends are not on the town's mesh");
        return;
    }
    std::vector<engine::Vec3> corners;
    corners.reserve(256);
    std::vector<double> times;
    times.reserve(1 << 20);
    const long before = testsupport::allocationCount();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto a = query.nearest(from->position, {2, 4, 2});
        const auto b = query.nearest(to->position, {2, 4, 2});
        benchmark::DoNotOptimize(query.findPath(*a, *b, corners));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (times.size() < times.capacity()) times.push_back(seconds);
    }
    const long made = testsupport::allocationCount() - before;
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2] * 1e6;
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    state.counters["corners"] = static_cast<double>(corners.size());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(kTown));
    state.counters["build_ms"] = buildSeconds * 1e3;
}
BENCHMARK(PathAcrossTheTown)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace
