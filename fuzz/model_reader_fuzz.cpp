// The model reader: any bytes are either refused with a reason or read into a model whose every
// index, bone and key is in range, so that posing and drawing it cannot read out of bounds. What
// the whole read accepts, the header read (what a launch reads) accepts too.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/media/model.h"
#include "engine/media/pose.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto header = engine::readModelHeader(bytes);
    if (auto* why = std::get_if<std::string>(&header); why && why->empty()) std::abort();
    auto read = engine::readModel(bytes);
    if (auto* why = std::get_if<std::string>(&read)) {
        if (why->empty()) std::abort();
        return 0;
    }
    if (!std::holds_alternative<engine::ModelAsset>(header)) std::abort();
    const auto& model = std::get<engine::ModelAsset>(read);
    for (const auto& p : model.primitives) {
        if (p.indices.size() % 3 != 0) std::abort();
        for (std::uint32_t i : p.indices)
            if (i >= p.vertices.size()) std::abort();
        for (const auto& v : p.vertices)
            for (int c = 0; c < 4; ++c)
                if (!model.joints.empty() && v.joints[c] >= model.joints.size()) std::abort();
    }
    for (std::size_t j = 0; j < model.joints.size(); ++j)
        if (model.joints[j].parent >= static_cast<int>(j)) std::abort(); // parents come first
    std::vector<engine::Mat4> skin;
    for (const auto& clip : model.clips) {
        engine::AnimatorState state{"S", clip.name};
        engine::poseModel(model, {&state, clip.duration * 0.5f}, skin);
    }
    return 0;
}
