// The navigation query over the town's baked mesh: a path from one end of the town to the other
// (nearest points, A* over the polygons, the funnel), timed one by one; "median_us" is the median
// query, "allocs" the heap allocations a query makes, "bytes" the size of the baked file.
//
// And over square grounds of 20, 40, 80 and 160 m with a pillar every 4 m, baked here: a path from
// corner to corner. "visited" is the polygons the search closed, "path_polys" those the path goes
// through (the search should stay near the path, however large the ground), "bake_s" how long the
// bake took.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <variant>
#include <vector>

#include "engine/motion/nav_geometry.h"
#include "engine/motion/nav_mesh.h"
#include "engine/motion/nav_query.h"
#include "tests/support/counting_allocator.h"
#include "tools/navbake/bake.h"

namespace {

constexpr const char* kTown = "assets/navigation/GamePlay.nav";

void PathAcrossTheTown(benchmark::State& state) {
    auto read = engine::readNavMeshFile(kTown);
    if (auto* why = std::get_if<std::string>(&read)) {
        state.SkipWithError(why->c_str());
        return;
    }
    const engine::NavQuery query(std::get<engine::NavMesh>(std::move(read)));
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
}
BENCHMARK(PathAcrossTheTown)->Unit(benchmark::kMicrosecond)->UseManualTime();

// A square ground `side` metres wide with a pillar of 1 x 1 m every 4 m.
engine::NavGeometry pillaredGround(float side) {
    engine::NavGeometry g;
    const glm::mat3 axes{1.0f};
    g.walkable.box({0, 0, 0}, axes, {side * 0.5f, 0.0f, side * 0.5f});
    for (float x = -side * 0.5f + 4.0f; x < side * 0.5f - 1.0f; x += 4.0f)
        for (float z = -side * 0.5f + 4.0f; z < side * 0.5f - 1.0f; z += 4.0f)
            g.obstacles.box({x, 1.0f, z}, axes, {0.5f, 1.0f, 0.5f});
    return g;
}

void PathAcrossAGrid(benchmark::State& state) {
    const auto side = static_cast<float>(state.range(0));
    const auto started = std::chrono::steady_clock::now();
    std::string why;
    const auto mesh = navbake::bake(pillaredGround(side), engine::NavSettings{}, &why);
    const double bakeSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!mesh) {
        state.SkipWithError(why.c_str());
        return;
    }
    const engine::NavQuery query(*mesh);
    const float corner = side * 0.5f - 1.5f;
    const auto from = query.nearest({-corner, 0, -corner}, {2, 2, 2});
    const auto to = query.nearest({corner, 0, corner}, {2, 2, 2});
    if (!from || !to) {
        state.SkipWithError("the corners are not on the mesh");
        return;
    }
    std::vector<engine::Vec3> corners;
    corners.reserve(1024);
    std::vector<int> polys;
    polys.reserve(static_cast<std::size_t>(query.polyCount()));
    std::vector<double> times;
    times.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(query.findPath(*from, *to, corners));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (times.size() < times.capacity()) times.push_back(seconds);
    }
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    query.findPolys(*from, *to, polys);
    state.counters["median_us"] = times[times.size() / 2] * 1e6;
    state.counters["visited"] = static_cast<double>(query.lastSearchVisits());
    state.counters["path_polys"] = static_cast<double>(polys.size());
    state.counters["mesh_polys"] = static_cast<double>(query.polyCount());
    state.counters["bake_s"] = bakeSeconds;
}
BENCHMARK(PathAcrossAGrid)
    ->Arg(20)
    ->Arg(40)
    ->Arg(80)
    ->Arg(160)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

} // namespace
