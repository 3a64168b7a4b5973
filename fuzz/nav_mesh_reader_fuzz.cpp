// The baked navigation mesh's reader: any bytes are either refused with a reason or read into a mesh
// that writes back to the same bytes and answers queries without reading out of bounds. Each input
// is also tried with its last eight bytes replaced by the right checksum, so that mutations reach the
// checks behind it.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/motion/nav_mesh.h"
#include "engine/motion/nav_query.h"

namespace {

void tryBytes(const std::uint8_t* data, std::size_t size) {
    auto read = engine::readNavMesh(std::span<const std::uint8_t>(data, size));
    if (auto* why = std::get_if<std::string>(&read)) {
        if (why->empty()) std::abort();
        return;
    }
    const engine::NavMesh& mesh = std::get<engine::NavMesh>(read);
    if (engine::writeNavMesh(mesh) != std::vector<std::uint8_t>(data, data + size)) std::abort();
    const engine::NavQuery query(mesh);
    const engine::Vec3 a = mesh.origin, b = mesh.origin + engine::Vec3{5.0f, 0.0f, 5.0f};
    const auto from = query.nearest(a, {50, 50, 50}), to = query.nearest(b, {50, 50, 50});
    if (from && to) {
        std::vector<engine::Vec3> corners;
        query.findPath(*from, *to, corners);
        query.moveAlongSurface(*from, b);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tryBytes(data, size);
    if (size >= 8) {
        std::vector<std::uint8_t> sealed(data, data + size);
        const std::uint64_t sum = engine::navMeshChecksum(std::span(sealed).first(size - 8));
        for (int i = 0; i < 8; ++i)
            sealed[size - 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (8 * i));
        tryBytes(sealed.data(), sealed.size());
    }
    return 0;
}
