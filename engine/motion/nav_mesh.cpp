// The baked navigation mesh's file format: writer and bounded reader.
#include "engine/motion/nav_mesh.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

// Turns a NavMesh into a flat run of bytes and back. Writer and reader go through the same fields
// in the same order, so a change to one has to be matched in the other, in the byte counts below
// and in the version. Reading narrows down in stages: length, magic, version and checksum first,
// then the counts against the exact length, then decoding with no test on individual reads, and
// finally checkMesh on the decoded indices. Failures travel as the string side of the variant, and
// the file variant puts the file's name in front.
constexpr char kMagic[8] = {'S', 'D', 'N', 'A', 'V', 'M', 'S', 'H'};
// Magic, version, source hash, eight floats and four counts: 68 bytes, so with the checksum
// nothing shorter than 76 bytes gets past the first test.
constexpr std::size_t kHeaderBytes = 8 + 4 + 8 + 8 * 4 + 4 * 4;
constexpr std::size_t kVertBytes = 3 * 2;
// A corner count, then six vertex and six neighbour indices: 25 bytes. Unused slots are stored
// too, which keeps records equal in length and lets the file size follow from the counts alone.
constexpr std::size_t kPolyBytes = 1 + 2 * 2 * NavMesh::kMaxPolyVerts;
constexpr std::size_t kDetailBytes = 4 + 4 + 2 + 2;
constexpr std::size_t kDetailVertBytes = 3 * 4;
constexpr std::size_t kDetailTriBytes = 4;
constexpr std::size_t kChecksumBytes = 8;

// Little-endian, whatever the machine.
struct Writer {
    std::vector<std::uint8_t> out;
    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v) { uint(v, 2); }
    void u32(std::uint32_t v) { uint(v, 4); }
    void u64(std::uint64_t v) { uint(v, 8); }
    void f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    // Lowest byte first: 0x1234 in two bytes goes out as 0x34, 0x12.
    void uint(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

// Reads within the span only; the sizes are checked as a whole before any of it is read.
struct Reader {
    std::span<const std::uint8_t> in;
    std::size_t at = 0;
    // Tests no bounds: the caller must know that `bytes` more bytes remain. Each byte is widened
    // before the shift, since shifting a promoted int by 32 or more is undefined.
    std::uint64_t uint(int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(in[at++]) << (8 * i);
        return v;
    }
    std::uint8_t u8() { return static_cast<std::uint8_t>(uint(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(uint(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(uint(4)); }
    std::uint64_t u64() { return uint(8); }
    float f32() {
        const std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
};

// Returns the first problem found, or an empty string. It indexes `details` by polygon number, so
// both arrays must have the same length, which readNavMesh ensures by sizing them from one count.
std::string checkMesh(const NavMesh& m) {
    for (float v : {m.origin.x, m.origin.y, m.origin.z, m.agentRadius, m.agentHeight, m.agentClimb})
        if (!std::isfinite(v)) return "a setting is not a finite number";
    // Phrased as a negated range so that NaN is refused too: every comparison with it is false.
    if (!(m.cellSize > 0.0f && m.cellSize < 1000.0f && m.cellHeight > 0.0f && m.cellHeight < 1000.0f))
        return "the cell size is out of range";
    const std::size_t vertCount = m.verts.size(), polyCount = m.polys.size();
    for (std::size_t p = 0; p < polyCount; ++p) {
        const NavMesh::Poly& poly = m.polys[p];
        const std::string which = "polygon " + std::to_string(p);
        if (poly.vertCount < 3 || poly.vertCount > NavMesh::kMaxPolyVerts)
            return which + " has " + std::to_string(poly.vertCount) + " corners";
        for (int i = 0; i < NavMesh::kMaxPolyVerts; ++i) {
            const std::uint16_t v = poly.verts[i], n = poly.neighbours[i];
            // Slots past the corners must hold kNoNeighbour in both arrays. A default Poly has
            // zeros there, so whoever builds a triangle has to fill slots 3 to 5 or the file is
            // refused on reading.
            if (i >= poly.vertCount) {
                if (v != NavMesh::kNoNeighbour || n != NavMesh::kNoNeighbour)
                    return which + " has data past its corners";
                continue;
            }
            if (v >= vertCount) return which + " names a vertex that is not there";
            if (n != NavMesh::kNoNeighbour && (n >= polyCount || n == p))
                return which + " names a neighbour that is not there";
        }
        const NavMesh::Detail& d = m.details[p];
        // Summed in 64 bits, because a base of 0xffffffff plus 3 would wrap to 2 in 32 bits and
        // pass.
        if (d.vertCount < poly.vertCount || d.triCount == 0 ||
            std::uint64_t{d.vertBase} + d.vertCount > m.detailVerts.size() ||
            std::uint64_t{d.triBase} + d.triCount > m.detailTris.size())
            return which + " has height triangles out of range";
        for (std::size_t t = d.triBase; t < d.triBase + d.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                if (m.detailTris[t][k] >= d.vertCount)
                    return which + " has a height triangle with a vertex that is not there";
    }
    for (const Vec3& v : m.detailVerts)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return "a height is not a finite number";
    return "";
}

} // namespace

std::uint64_t navMeshChecksum(std::span<const std::uint8_t> body) {
    std::uint64_t h = 14695981039346656037ull; // FNV-1a
    for (std::uint8_t b : body) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

// Writes the mesh as it is, without running checkMesh; the limits and index rules are enforced on
// reading.
std::vector<std::uint8_t> writeNavMesh(const NavMesh& m) {
    Writer w;
    for (char c : kMagic) w.u8(static_cast<std::uint8_t>(c));
    w.u32(NavMesh::kVersion);
    w.u64(m.sourceHash);
    for (float v : {m.origin.x, m.origin.y, m.origin.z, m.cellSize, m.cellHeight, m.agentRadius,
                    m.agentHeight, m.agentClimb})
        w.f32(v);
    // There is no count for `details`: the reader expects exactly one per polygon.
    for (std::size_t n : {m.verts.size(), m.polys.size(), m.detailVerts.size(), m.detailTris.size()})
        w.u32(static_cast<std::uint32_t>(n));
    for (const auto& v : m.verts)
        for (std::uint16_t c : v) w.u16(c);
    for (const auto& p : m.polys) {
        w.u8(p.vertCount);
        for (std::uint16_t v : p.verts) w.u16(v);
        for (std::uint16_t n : p.neighbours) w.u16(n);
    }
    for (const auto& d : m.details) {
        w.u32(d.vertBase);
        w.u32(d.triBase);
        w.u16(d.vertCount);
        w.u16(d.triCount);
    }
    for (const Vec3& v : m.detailVerts) {
        w.f32(v.x);
        w.f32(v.y);
        w.f32(v.z);
    }
    for (const auto& t : m.detailTris)
        for (std::uint8_t i : t) w.u8(i);
    // The checksum is worked out before its own eight bytes are appended, so it covers everything
    // from the magic on.
    w.u64(navMeshChecksum(w.out));
    // A member is not moved from implicitly on return; without the move the whole buffer would be
    // copied.
    return std::move(w.out);
}

std::variant<NavMesh, std::string> readNavMesh(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > NavMeshLimits::maxBytes) return std::string("larger than a navigation mesh may be");
    if (bytes.size() < kHeaderBytes + kChecksumBytes || std::memcmp(bytes.data(), kMagic, 8) != 0)
        return std::string("not a navigation mesh file");
    Reader r{bytes, 8};
    // Tested ahead of the checksum and the size, so that a file of another version is reported as
    // such and not as damaged.
    if (const std::uint32_t version = r.u32(); version != NavMesh::kVersion)
        return "format version " + std::to_string(version) + ", this build reads version " +
               std::to_string(NavMesh::kVersion);
    const std::span<const std::uint8_t> body = bytes.first(bytes.size() - kChecksumBytes);
    Reader tail{bytes, body.size()};
    if (tail.u64() != navMeshChecksum(body)) return std::string("damaged (its checksum does not match)");

    NavMesh m;
    m.sourceHash = r.u64();
    m.origin.x = r.f32();
    m.origin.y = r.f32();
    m.origin.z = r.f32();
    m.cellSize = r.f32();
    m.cellHeight = r.f32();
    m.agentRadius = r.f32();
    m.agentHeight = r.f32();
    m.agentClimb = r.f32();
    const std::uint64_t vertCount = r.u32(), polyCount = r.u32(), detailVertCount = r.u32(),
                        detailTriCount = r.u32();
    // Must come before the resizes below, which allocate by these counts.
    if (vertCount > NavMeshLimits::maxVerts || polyCount > NavMeshLimits::maxPolys ||
        detailVertCount > NavMeshLimits::maxDetailVerts || detailTriCount > NavMeshLimits::maxDetailTris)
        return std::string("more polygons or vertices than a navigation mesh may have");
    // This exact match is what lets the reads below go untested. One square with 4 vertices, 1
    // polygon, 4 detail vertices and 2 detail triangles takes 68 + 24 + 37 + 48 + 8 + 8 = 193
    // bytes.
    const std::uint64_t expected =
        kHeaderBytes + vertCount * kVertBytes + polyCount * (kPolyBytes + kDetailBytes) +
        detailVertCount * kDetailVertBytes + detailTriCount * kDetailTriBytes + kChecksumBytes;
    if (expected != bytes.size()) return std::string("its size does not match its counts");

    m.verts.resize(vertCount);
    for (auto& v : m.verts)
        for (std::uint16_t& c : v) c = r.u16();
    m.polys.resize(polyCount);
    for (auto& p : m.polys) {
        p.vertCount = r.u8();
        for (std::uint16_t& v : p.verts) v = r.u16();
        for (std::uint16_t& n : p.neighbours) n = r.u16();
    }
    m.details.resize(polyCount);
    for (auto& d : m.details) {
        d.vertBase = r.u32();
        d.triBase = r.u32();
        d.vertCount = r.u16();
        d.triCount = r.u16();
    }
    m.detailVerts.resize(detailVertCount);
    for (Vec3& v : m.detailVerts) {
        v.x = r.f32();
        v.y = r.f32();
        v.z = r.f32();
    }
    m.detailTris.resize(detailTriCount);
    for (auto& t : m.detailTris)
        for (std::uint8_t& i : t) i = r.u8();
    // Runs last because polygons refer to arrays that come later in the file.
    if (std::string problem = checkMesh(m); !problem.empty()) return problem;
    return m;
}

std::variant<NavMesh, std::string> readNavMeshFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return name + ": no such file";
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return name + ": cannot be read";
    // Refused before the buffer is allocated; readNavMesh repeats the test for callers that pass
    // bytes directly.
    if (size > NavMeshLimits::maxBytes) return name + ": larger than a navigation mesh may be";
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Also catches a file that could not be opened or that shrank since its size was taken, as a
    // short read fails the stream.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return name + ": cannot be read";
    auto result = readNavMesh(bytes);
    if (auto* problem = std::get_if<std::string>(&result)) return name + ": " + *problem;
    return result;
}

} // namespace engine
