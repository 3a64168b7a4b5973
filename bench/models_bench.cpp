// Models: reading every committed model file, its header (what a launch does once, before the first
// scene; a scene load afterwards shares the copies) and whole (what the first drawing of each does),
// and posing one figure (what drawing does per figure a frame).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/media/model.h"
#include "engine/media/pose.h"

namespace {

// The folder is relative to the working directory, and directory_iterator throws if it is missing.
// The order of the files is whatever the file system gives.
std::vector<std::vector<std::uint8_t>> everyModelFile() {
    std::vector<std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator("assets/models")) {
        if (entry.path().extension() != ".glb") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

void ReadEveryModel(benchmark::State& state) {
    // The files are loaded into memory before the timed loop, so the disk stays out of the
    // measurement. One iteration reads the whole set, so the reported time is for all models
    // together, not for one.
    const auto files = everyModelFile();
    std::size_t bytes = 0;
    for (const auto& f : files) bytes += f.size();
    for (auto _ : state)
        for (const auto& f : files) benchmark::DoNotOptimize(engine::readModel(f));
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(ReadEveryModel)->Unit(benchmark::kMillisecond);

// What a launch reads of each: the header (node tree, skeleton, clip names, bounds).
void ReadEveryModelHeader(benchmark::State& state) {
    const auto files = everyModelFile();
    for (auto _ : state)
        for (const auto& f : files) benchmark::DoNotOptimize(engine::readModelHeader(f));
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(ReadEveryModelHeader)->Unit(benchmark::kMillisecond);

void PoseFigure(benchmark::State& state) {
    std::ifstream in("assets/models/boy_casual.glb", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    auto read = engine::readModel(bytes);
    // The result is a variant, so it is checked before std::get, which would throw on the other
    // alternative.
    if (!std::holds_alternative<engine::ModelAsset>(read)) {
        state.SkipWithError("assets/models/boy_casual.glb does not read (run from the repository)");
        return;
    }
    const auto& model = std::get<engine::ModelAsset>(read);
    const engine::AnimatorState walk{"Walk", "walk"}, idle{"Idle", "idle"};
    // Kept outside the loop so that the same vector is handed to each call and its storage can be
    // reused.
    std::vector<engine::Mat4> skin;
    float t = 0.0f;
    for (auto _ : state) {
        // Each iteration advances by one frame at 60 Hz, so 60 iterations cover one second of clip
        // time and the sampled poses differ.
        t += 1.0f / 60.0f;
        engine::poseModel(model, {&walk, t, &idle, t, 0.5f}, skin); // mid-blend: two clips sampled
        benchmark::DoNotOptimize(skin.data());
    }
}
BENCHMARK(PoseFigure)->Unit(benchmark::kMicrosecond);

} // namespace
