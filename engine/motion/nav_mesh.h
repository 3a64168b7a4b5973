#pragma once
// A baked navigation mesh (assets/navigation/<Scene>.nav) and its file format: convex polygons on a
// grid of cells with their neighbours across each edge, a triangle mesh of heights inside each
// polygon, the settings it was baked with and the hash of the geometry and settings it was baked
// from. The format is in docs/navigation-format.md. The reader takes outside input: it checks every
// count, index and range, and refuses anything malformed with one message.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct NavMesh {
    static constexpr std::uint32_t kVersion = 1;
    static constexpr int kMaxPolyVerts = 6;
    static constexpr std::uint16_t kNoNeighbour = 0xffff;

    struct Poly {
        std::uint8_t vertCount = 0;
        std::array<std::uint16_t, kMaxPolyVerts>
            verts{}; // into NavMesh::verts, counter-clockwise seen from above
        std::array<std::uint16_t, kMaxPolyVerts>
            neighbours{}; // across edge i (verts i, i+1), or kNoNeighbour
    };
    // The height triangles of one polygon: its first `vertCount` detail vertices are the polygon's
    // own corners, then points inside; triangle indices count from `vertBase`.
    struct Detail {
        std::uint32_t vertBase = 0;
        std::uint32_t triBase = 0;
        std::uint16_t vertCount = 0;
        std::uint16_t triCount = 0;
    };

    std::uint64_t sourceHash = 0;
    Vec3 origin{0.0f}; // the grid's lowest corner
    float cellSize = 0.0f;
    float cellHeight = 0.0f;
    float agentRadius = 0.0f;
    float agentHeight = 0.0f;
    float agentClimb = 0.0f;
    std::vector<std::array<std::uint16_t, 3>> verts; // in cells: x, y (cell heights), z
    std::vector<Poly> polys;
    std::vector<Detail> details; // one for each polygon
    std::vector<Vec3> detailVerts;
    std::vector<std::array<std::uint8_t, 4>> detailTris; // three indices and which edges lie on the rim

    Vec3 vertex(std::size_t i) const {
        return origin + Vec3{verts[i][0] * cellSize, verts[i][1] * cellHeight, verts[i][2] * cellSize};
    }
    bool operator==(const NavMesh&) const = default;
};

// Limits that keep a hostile file from costing unbounded time or memory.
struct NavMeshLimits {
    static constexpr std::size_t maxBytes = 8u << 20;
    static constexpr std::size_t maxVerts = 0xfffe;
    static constexpr std::size_t maxPolys = 0xfffe;
    static constexpr std::size_t maxDetailVerts = 1u << 20;
    static constexpr std::size_t maxDetailTris = 1u << 20;
};

std::vector<std::uint8_t> writeNavMesh(const NavMesh& mesh);
// The checksum a file ends with: of every byte before it.
std::uint64_t navMeshChecksum(std::span<const std::uint8_t> body);
// The mesh, or the one message that says what is wrong with the bytes.
std::variant<NavMesh, std::string> readNavMesh(std::span<const std::uint8_t> bytes);
// The same for a file; the message names the file.
std::variant<NavMesh, std::string> readNavMeshFile(const std::filesystem::path& file);

} // namespace engine
