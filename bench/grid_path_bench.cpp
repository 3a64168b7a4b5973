// Path queries across square grounds of 20, 40, 80 and 160 m with a pillar every 4 m, baked here:
// from corner to corner, timed one by one. "median_us" is the median query, "visited" the nodes
// the search closed, "path_polys" the polygons the path goes through (the search should stay near its
// path, however large the ground), "mesh_polys" the ground's, "bake_s" how long the bake took,
// "build_ms" how long the query took to build over the mesh (what a scene's load pays).
// The corner pair is one line across the ground; the same figures over a fixed set of random pairs
// ("random_"-prefixed: the median of the pairs' median times, the visits and time summed over the
// pairs for each polygon of their paths, the worst pair's visits / path) show a typical query.
// (A program of its own: a CSV report wants the same counters in every run of a program.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "engine/motion/nav_geometry.h"
#include "engine/motion/nav_query.h"
#include "tests/support/pillared_ground.h"
#include "tools/navbake/bake.h"

namespace {

constexpr int kRandomPairs = 200;
constexpr int kRandomRepeats = 15; // each pair's time is the median of this many queries

// The random pairs' figures, into the counters.
void timeRandomPairs(benchmark::State& state, const engine::NavQuery& query, float side) {
    std::mt19937 random(26); // the same pairs in every run
    std::uniform_real_distribution<float> along(-side * 0.5f + 0.5f, side * 0.5f - 0.5f);
    auto somewhere = [&] { return query.nearest({along(random), 0.0f, along(random)}, {0.5f, 2.0f, 0.5f}); };
    std::vector<engine::Vec3> corners;
    corners.reserve(1024);
    std::vector<int> polys;
    polys.reserve(static_cast<std::size_t>(query.polyCount()));
    std::vector<double> medians, times(kRandomRepeats);
    double visits = 0.0, pathPolys = 0.0, seconds = 0.0, worst = 0.0;
    while (static_cast<int>(medians.size()) < kRandomPairs) {
        const auto from = somewhere(), to = somewhere();
        if (!from || !to || from->poly == to->poly) continue; // in a pillar, or no search to make
        for (double& t : times) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(query.findPath(*from, *to, corners));
            t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        std::sort(times.begin(), times.end());
        medians.push_back(times[times.size() / 2]);
        query.findPolys(*from, *to, polys);
        visits += query.lastSearchVisits();
        pathPolys += static_cast<double>(polys.size());
        seconds += medians.back();
        worst = std::max(worst, query.lastSearchVisits() / static_cast<double>(polys.size()));
    }
    std::sort(medians.begin(), medians.end());
    state.counters["random_median_us"] = medians[medians.size() / 2] * 1e6;
    state.counters["random_visited_per_path"] = visits / pathPolys;
    state.counters["random_worst_visited_per_path"] = worst;
    state.counters["random_us_per_path_poly"] = seconds * 1e6 / pathPolys;
}

void PathAcrossAGrid(benchmark::State& state) {
    const auto side = static_cast<float>(state.range(0));
    const auto started = std::chrono::steady_clock::now();
    std::string why;
    const auto mesh = navbake::bake(testsupport::pillaredGround(side), engine::NavSettings{}, &why);
    const double bakeSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!mesh) {
        state.SkipWithError(why.c_str());
        return;
    }
    const auto building = std::chrono::steady_clock::now();
    const engine::NavQuery query(*mesh);
    const double buildSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - building).count();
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
    state.counters["build_ms"] = buildSeconds * 1e3;
    timeRandomPairs(state, query, side);
}
BENCHMARK(PathAcrossAGrid)
    ->Arg(20)
    ->Arg(40)
    ->Arg(80)
    ->Arg(160)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

} // namespace
