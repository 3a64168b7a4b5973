// Path queries over the baked navigation mesh.
//
// Sections: building the grid · the links and their landmarks · distances over the ground · points
// and heights · A* · the funnel · moving along the surface
#include "engine/motion/nav_query.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// The A* heuristic is scaled a little under the straight distance, so that it never overestimates a
// way measured between edge midpoints.
constexpr float kHeuristicScale = 0.999f;
// How many polygons a move along the surface may cross in one call (a frame's step crosses a few).
constexpr std::size_t kMaxMoveVisits = 64;
// A mesh of at most this many polygons is searched polygon by polygon only: a search over all of it
// costs a few microseconds, less than measuring its landmarks at load would ever save.
constexpr int kSmallMesh = 256;
// How many landmarks steer the search over the links: each costs two distances a link and two
// measurements of the links when the query is built; sixteen round a wide ground keep a search from
// one corner to another within about twice its path's polygons.
constexpr std::size_t kLandmarks = 16; // (a multiple of four: see the heuristic)
// The search over the links takes totals within one of these bands for equal (see searchLinks).
constexpr float kBandsPerMetre = 100.0f;
// Taken off a bound through a landmark, for the rounding of the sums of distances (in metres).
constexpr float kLandmarkSlack = 1e-3f;
// How many corners the ground distances are measured from, and how many nodes a measuring sweep may
// make a polygon (past that the corner is dropped: the sweep grows with how far each corner sees).
constexpr int kGroundLandmarks = 8;
constexpr std::size_t kMostSweepNodes = 64;
constexpr double kInfD = std::numeric_limits<double>::infinity();
// The sine of the angle within which points count as on a sight line, and the part of an edge within
// which a sight line meets its end: the mesh's corners are floats.
constexpr double kCollinear = 1e-6;
constexpr double kSnap = 1e-5;
// A path is taken from the search over the links when it is no longer than this times the shortest
// way could be (a lower bound of it); else the polygon search's is.
constexpr float kCertain = 1.005f;

// Twice the signed area of the triangle a, b, c seen from above (x and z).
float triArea2(const Vec3& a, const Vec3& b, const Vec3& c) {
    const float abx = b.x - a.x, abz = b.z - a.z, acx = c.x - a.x, acz = c.z - a.z;
    return acx * abz - abx * acz;
}

// Height is ignored, so two points one above the other count as the same. The limit is squared to
// match the squared distance: 0.001 · 0.001 = 1e-6.
bool samePoint2(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz < 1e-6f; // within a millimetre
}

// The squared distance from p to the segment a-b seen from above, and where along it the nearest
// point lies.
float distanceToSegment2(const Vec3& p, const Vec3& a, const Vec3& b, float& t) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float length2 = dx * dx + dz * dz;
    t = length2 > 0.0f ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / length2, 0.0f, 1.0f) : 0.0f;
    const float ex = a.x + t * dx - p.x, ez = a.z + t * dz - p.z;
    return ex * ex + ez * ez;
}

// The grid cell of a coordinate, clamped to the grid (in floats first: a far point does not overflow).
int cellOf(float v, float origin, float cell, int count) {
    return static_cast<int>(std::clamp((v - origin) / cell, 0.0f, static_cast<float>(count - 1)));
}

float distance2D(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Twice the signed area of o, a, b on the ground plane (x, z); > 0 when b lies left of o -> a.
double cross(const glm::dvec2& o, const glm::dvec2& a, const glm::dvec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

glm::dvec2 ground(const Vec3& v) {
    return {v.x, v.z};
}

// Where along [0, 1] the linear function from f0 (at 0) to f1 (at 1) is >= 0 (empty: from > to).
void nonNegative(double f0, double f1, double& from, double& to) {
    if (f0 >= 0.0 && f1 >= 0.0)
        from = 0.0, to = 1.0;
    else if (f0 < 0.0 && f1 < 0.0)
        from = 1.0, to = 0.0;
    else if (f0 >= 0.0)
        from = 0.0, to = f0 / (f0 - f1);
    else
        from = f0 / (f0 - f1), to = 1.0;
}

double distanceToSegment(const glm::dvec2& p, const glm::dvec2& a, const glm::dvec2& b) {
    const glm::dvec2 d = b - a;
    const double length2 = glm::dot(d, d);
    const double t = length2 > 0.0 ? std::clamp(glm::dot(p - a, d) / length2, 0.0, 1.0) : 0.0;
    return glm::distance(p, a + d * t);
}

// The shortest distances from `source` to every one of `count` nodes (Dijkstra), where
// `eachNext(i, visit)` calls visit(j, cost) for each step from node i.
template <class EachNext>
void shortestDistances(int source, std::size_t count, std::vector<float>& distance, EachNext&& eachNext) {
    distance.assign(count, kInf);
    std::vector<std::pair<float, int>> open;
    auto later = [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
        return a.first > b.first;
    };
    distance[static_cast<std::size_t>(source)] = 0.0f;
    open.emplace_back(0.0f, source);
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), later);
        // Not a structured binding: the browser build's clang cannot capture one in the lambda below.
        const float d = open.back().first;
        const int i = open.back().second;
        open.pop_back();
        if (d > distance[static_cast<std::size_t>(i)]) continue;
        eachNext(i, [&](int j, float cost) {
            if (const float dj = d + cost; dj < distance[static_cast<std::size_t>(j)]) {
                distance[static_cast<std::size_t>(j)] = dj;
                open.emplace_back(dj, j);
                std::push_heap(open.begin(), open.end(), later);
            }
        });
    }
}

} // namespace

// --- building the grid ---------------------------------------------------------------------------

NavQuery::NavQuery(NavMesh mesh) : mesh_(std::move(mesh)) {
    verts_.reserve(mesh_.verts.size());
    for (std::size_t i = 0; i < mesh_.verts.size(); ++i) verts_.push_back(mesh_.vertex(i));
    const int n = polyCount();
    bounds_.resize(static_cast<std::size_t>(n));
    float minX = kInf, minZ = kInf, maxX = -kInf, maxZ = -kInf;
    for (int p = 0; p < n; ++p) {
        const NavMesh::Poly& poly = mesh_.polys[static_cast<std::size_t>(p)];
        Bounds b{kInf, kInf, -kInf, -kInf, kInf, -kInf};
        for (int i = 0; i < poly.vertCount; ++i) {
            const Vec3& v = verts_[poly.verts[i]];
            b.minX = std::min(b.minX, v.x), b.maxX = std::max(b.maxX, v.x);
            b.minZ = std::min(b.minZ, v.z), b.maxZ = std::max(b.maxZ, v.z);
        }
        const NavMesh::Detail& d = mesh_.details[static_cast<std::size_t>(p)];
        for (std::uint32_t i = d.vertBase; i < d.vertBase + d.vertCount; ++i) {
            b.minY = std::min(b.minY, mesh_.detailVerts[i].y);
            b.maxY = std::max(b.maxY, mesh_.detailVerts[i].y);
        }
        bounds_[static_cast<std::size_t>(p)] = b;
        minX = std::min(minX, b.minX), maxX = std::max(maxX, b.maxX);
        minZ = std::min(minZ, b.minZ), maxZ = std::max(maxZ, b.maxZ);
    }
    if (n > 0) {
        // Cells of about four polygons' width, within a grid of at most 256 a side.
        gridCell_ = std::max({4.0f, (maxX - minX) / 256.0f, (maxZ - minZ) / 256.0f});
        gridX_ = minX, gridZ_ = minZ;
        gridW_ = static_cast<int>((maxX - minX) / gridCell_) + 1;
        gridH_ = static_cast<int>((maxZ - minZ) / gridCell_) + 1;
    }
    auto cellRange = [&](const Bounds& b, int& x0, int& z0, int& x1, int& z1) {
        x0 = cellOf(b.minX, gridX_, gridCell_, gridW_), x1 = cellOf(b.maxX, gridX_, gridCell_, gridW_);
        z0 = cellOf(b.minZ, gridZ_, gridCell_, gridH_), z1 = cellOf(b.maxZ, gridZ_, gridCell_, gridH_);
    };
    auto eachCell = [&](auto&& visit) {
        for (int p = 0; p < n; ++p) {
            int x0, z0, x1, z1;
            cellRange(bounds_[static_cast<std::size_t>(p)], x0, z0, x1, z1);
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) visit(static_cast<std::size_t>(z * gridW_ + x), p);
        }
    };
    cellStart_.assign(static_cast<std::size_t>(gridW_ * gridH_ + 1), 0);
    eachCell([&](std::size_t cell, int) { ++cellStart_[cell + 1]; });
    for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellPolys_.resize(static_cast<std::size_t>(cellStart_.back()));
    std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
    eachCell([&](std::size_t cell, int p) { cellPolys_[static_cast<std::size_t>(fill[cell]++)] = p; });
    if (n > kSmallMesh) {
        buildLinks();
        measureLandmarks();
        measureGroundLandmarks();
    }
    nodes_.resize(static_cast<std::size_t>(n));
    open_.reserve(static_cast<std::size_t>(8 * n + 8));
    seen_.assign(static_cast<std::size_t>(n), 0);
    queue_.reserve(kMaxMoveVisits);
    portalLeft_.reserve(static_cast<std::size_t>(n + 2));
    portalRight_.reserve(static_cast<std::size_t>(n + 2));
    polysScratch_.reserve(static_cast<std::size_t>(n));
    linkCorners_.reserve(static_cast<std::size_t>(n + 2));
    findLonePolys();
}

namespace {

// Two polygons seen from above that only touch (neighbours sharing an edge) overlap by less than this.
constexpr float kTouching = 1e-3f;
// How far inside a lone polygon a point must be for it to be the polygon's alone.
constexpr float kWellInside = 1e-2f;

// The winding of a polygon seen from above: 1 or -1, or 0 when it is not convex (or has no area).
int convexWinding(std::span<const Vec3> corners) {
    int winding = 0;
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float turn = triArea2(corners[i], corners[(i + 1) % n], corners[(i + 2) % n]);
        if (std::abs(turn) < 1e-9f) continue; // corners in a line
        const int side = turn > 0.0f ? 1 : -1;
        if (winding != 0 && side != winding) return 0;
        winding = side;
    }
    return winding;
}

// Whether some edge of `a` is a line that `b` stays behind, give or take kTouching (seen from above).
bool separatedByAnEdgeOf(std::span<const Vec3> a, std::span<const Vec3> b) {
    for (std::size_t i = 0, j = a.size() - 1; i < a.size(); j = i++) {
        const float nx = a[i].z - a[j].z, nz = a[j].x - a[i].x;
        const float length = std::hypot(nx, nz);
        if (length < 1e-6f) continue;
        float minA = kInf, maxA = -kInf, minB = kInf, maxB = -kInf;
        for (const Vec3& v : a) {
            const float d = (v.x * nx + v.z * nz) / length;
            minA = std::min(minA, d), maxA = std::max(maxA, d);
        }
        for (const Vec3& v : b) {
            const float d = (v.x * nx + v.z * nz) / length;
            minB = std::min(minB, d), maxB = std::max(maxB, d);
        }
        if (maxA <= minB + kTouching || maxB <= minA + kTouching) return true;
    }
    return false;
}

} // namespace

void NavQuery::findLonePolys() {
    const int n = polyCount();
    lone_.assign(static_cast<std::size_t>(n), 0);
    auto corners = [&](int poly, std::array<Vec3, NavMesh::kMaxPolyVerts>& out) {
        const NavMesh::Poly& polygon = mesh_.polys[static_cast<std::size_t>(poly)];
        for (int i = 0; i < polygon.vertCount; ++i)
            out[static_cast<std::size_t>(i)] = verts_[polygon.verts[i]];
        return std::span<const Vec3>(out.data(), polygon.vertCount);
    };
    std::array<Vec3, NavMesh::kMaxPolyVerts> mine, theirs;
    for (int p = 0; p < n; ++p) {
        const std::span<const Vec3> a = corners(p, mine);
        const int winding = convexWinding(a);
        if (winding == 0) continue;
        const Bounds& b = bounds_[static_cast<std::size_t>(p)];
        bool alone = true;
        // Every polygon whose bounds meet this one's is listed in the cells this one's bounds cover.
        const int x0 = cellOf(b.minX, gridX_, gridCell_, gridW_),
                  x1 = cellOf(b.maxX, gridX_, gridCell_, gridW_);
        const int z0 = cellOf(b.minZ, gridZ_, gridCell_, gridH_),
                  z1 = cellOf(b.maxZ, gridZ_, gridCell_, gridH_);
        for (int z = z0; z <= z1 && alone; ++z)
            for (int x = x0; x <= x1 && alone; ++x) {
                const auto cell = static_cast<std::size_t>(z * gridW_ + x);
                for (int i = cellStart_[cell]; i < cellStart_[cell + 1] && alone; ++i) {
                    const int q = cellPolys_[static_cast<std::size_t>(i)];
                    if (q == p) continue;
                    const Bounds& c = bounds_[static_cast<std::size_t>(q)];
                    if (c.maxX <= b.minX + kTouching || c.minX >= b.maxX - kTouching ||
                        c.maxZ <= b.minZ + kTouching || c.minZ >= b.maxZ - kTouching)
                        continue;
                    const std::span<const Vec3> other = corners(q, theirs);
                    // Two convex shapes that do not overlap have an edge of one that parts them.
                    alone = convexWinding(other) != 0 &&
                            (separatedByAnEdgeOf(a, other) || separatedByAnEdgeOf(other, a));
                }
            }
        if (alone) lone_[static_cast<std::size_t>(p)] = static_cast<std::int8_t>(winding);
    }
}

// The point of the lone polygon that `p` lies well inside of, seen from above, when p is within the
// agent's climb and `reachY` of its surface; else none. That is what `nearest` finds, whatever the
// order it looks at polygons in: this polygon's distance is 0 and every other's is more. A polygon
// that contains p overlaps this one, and a lone polygon has none that do; any other lies outside, so p
// keeps more than kWellInside - kTouching from it. The search over the box can then be skipped.
std::optional<NavPoint> NavQuery::onLoneFloor(const Vec3& p, float reachY) const {
    // Whether p lies well inside lone polygon `poly`, seen from above.
    auto wellInside = [&](int poly) {
        const int winding = lone_[static_cast<std::size_t>(poly)];
        const Bounds& b = bounds_[static_cast<std::size_t>(poly)];
        if (winding == 0 || p.x < b.minX || p.x > b.maxX || p.z < b.minZ || p.z > b.maxZ) return false;
        const NavMesh::Poly& polygon = mesh_.polys[static_cast<std::size_t>(poly)];
        for (int k = 0, j = polygon.vertCount - 1; k < polygon.vertCount; j = k++) {
            const Vec3& a = verts_[polygon.verts[j]];
            const Vec3& c = verts_[polygon.verts[k]];
            const float area = static_cast<float>(winding) * triArea2(a, c, p);
            const float dx = c.x - a.x, dz = c.z - a.z;
            if (!(area > 0.0f && area * area >= kWellInside * kWellInside * (dx * dx + dz * dz)))
                return false;
        }
        return true;
    };
    // The same tests the search makes of it: in the box, containing p, within the climb.
    auto on = [&](int poly) -> std::optional<NavPoint> {
        lastFloor_ = poly;
        const Bounds& b = bounds_[static_cast<std::size_t>(poly)];
        if (!contains(poly, p) || b.maxY < p.y - reachY || b.minY > p.y + reachY) return std::nullopt;
        const float y = height(poly, p);
        if (std::abs(y - p.y) > mesh_.agentClimb) return std::nullopt;
        return NavPoint{poly, {p.x, y, p.z}};
    };
    // A point asked about again has mostly moved a little: the polygon of the last answer first.
    if (lastFloor_ >= 0 && wellInside(lastFloor_)) return on(lastFloor_);
    const auto cell = static_cast<std::size_t>(cellOf(p.z, gridZ_, gridCell_, gridH_) * gridW_ +
                                               cellOf(p.x, gridX_, gridCell_, gridW_));
    for (int i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i)
        if (const int poly = cellPolys_[static_cast<std::size_t>(i)]; wellInside(poly)) return on(poly);
    return std::nullopt;
}

std::uint32_t NavQuery::nextStamp() const {
    if (++stamp_ == 0) { // wrapped: start the marks again
        std::fill(seen_.begin(), seen_.end(), 0u);
        for (Node& node : nodes_) node.stamp = 0;
        for (LinkNode& node : linkNodes_) node.stamp = 0;
        stamp_ = 1;
    }
    return stamp_;
}

// --- the links and their landmarks ---------------------------------------------------------------

void NavQuery::buildLinks() {
    const int n = polyCount();
    linkStart_.assign(static_cast<std::size_t>(n + 1), 0);
    for (int p = 0; p < n; ++p) {
        const NavMesh::Poly& poly = mesh_.polys[static_cast<std::size_t>(p)];
        for (int e = 0; e < poly.vertCount; ++e) {
            const std::uint16_t next = poly.neighbours[e];
            if (next == NavMesh::kNoNeighbour || next == p) continue;
            const Vec3 middle = (verts_[poly.verts[e]] + verts_[poly.verts[(e + 1) % poly.vertCount]]) * 0.5f;
            links_.push_back({p, next, middle});
        }
        linkStart_[static_cast<std::size_t>(p + 1)] = static_cast<int>(links_.size());
    }
    intoStart_.assign(static_cast<std::size_t>(n + 1), 0);
    for (const Link& l : links_) ++intoStart_[static_cast<std::size_t>(l.to + 1)];
    for (std::size_t p = 1; p < intoStart_.size(); ++p) intoStart_[p] += intoStart_[p - 1];
    intoLinks_.resize(links_.size());
    std::vector<int> fill(intoStart_.begin(), intoStart_.end() - 1);
    for (std::size_t i = 0; i < links_.size(); ++i)
        intoLinks_[static_cast<std::size_t>(fill[static_cast<std::size_t>(links_[i].to)]++)] =
            static_cast<int>(i);
    // Each step of a search pushes one entry at most: the links out of the start, then one a step.
    std::size_t steps = static_cast<std::size_t>(NavMesh::kMaxPolyVerts);
    for (const Link& l : links_)
        steps += static_cast<std::size_t>(linkStart_[static_cast<std::size_t>(l.to + 1)] -
                                          linkStart_[static_cast<std::size_t>(l.to)]);
    linkNodes_.resize(links_.size());
    linkOpen_.reserve(steps);
}

// Landmarks far apart (each the link farthest from those chosen before) in the largest part of the
// mesh, and every link's distance from and to each. The measure allows turning back through the edge
// just crossed, which the search does not: the distances are lower bounds of the search's all the same.
void NavQuery::measureLandmarks() {
    const std::size_t count = links_.size();
    if (count == 0) return;
    auto forward = [&](int i, auto&& visit) {
        const Link& a = links_[static_cast<std::size_t>(i)];
        for (int j = linkStart_[static_cast<std::size_t>(a.to)];
             j < linkStart_[static_cast<std::size_t>(a.to + 1)]; ++j)
            visit(j, glm::distance(a.position, links_[static_cast<std::size_t>(j)].position));
    };
    auto backward = [&](int i, auto&& visit) {
        const Link& b = links_[static_cast<std::size_t>(i)];
        for (int k = intoStart_[static_cast<std::size_t>(b.from)];
             k < intoStart_[static_cast<std::size_t>(b.from + 1)]; ++k) {
            const int j = intoLinks_[static_cast<std::size_t>(k)];
            visit(j, glm::distance(links_[static_cast<std::size_t>(j)].position, b.position));
        }
    };
    // The largest part: the link reaching the most links, among a few tried.
    std::vector<float> distance, farthest;
    int seed = 0;
    std::size_t seedReach = 0;
    for (std::size_t tried = 0, i = 0; i < count && tried < 4;
         i += std::max<std::size_t>(1, count / 4), ++tried) {
        shortestDistances(static_cast<int>(i), count, distance, forward);
        const auto reach = static_cast<std::size_t>(
            std::count_if(distance.begin(), distance.end(), [](float d) { return d < kInf; }));
        if (reach > seedReach) seedReach = reach, seed = static_cast<int>(i);
    }
    shortestDistances(seed, count, distance, forward);
    // Apart on the ground (straight distances): the part's far corners first, then between them.
    Vec3 centre{0.0f};
    std::size_t inPart = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (distance[i] < kInf) centre += links_[i].position, ++inPart;
    centre /= static_cast<float>(inPart);
    for (std::size_t i = 0; i < count; ++i)
        farthest.push_back(distance[i] < kInf ? distance2D(links_[i].position, centre) : -1.0f);
    std::vector<std::vector<float>> from, to;
    for (std::size_t k = 0; k < kLandmarks; ++k) {
        const auto landmark =
            static_cast<int>(std::max_element(farthest.begin(), farthest.end()) - farthest.begin());
        if (farthest[static_cast<std::size_t>(landmark)] <= 0.0f) break; // no link of the part is further
        from.emplace_back();
        to.emplace_back();
        shortestDistances(landmark, count, from.back(), forward);
        shortestDistances(landmark, count, to.back(), backward);
        for (std::size_t i = 0; i < count; ++i)
            farthest[i] =
                std::min(farthest[i],
                         distance2D(links_[i].position, links_[static_cast<std::size_t>(landmark)].position));
    }
    if (from.empty()) return;
    // Fewer found: the first again, so that every link has kLandmarks of them (a repeat changes no
    // bound) and the search's pass over them has a fixed length.
    while (from.size() < static_cast<std::size_t>(kLandmarks)) from.push_back(from[0]), to.push_back(to[0]);
    landmarks_ = kLandmarks;
    const auto k = static_cast<std::size_t>(kLandmarks);
    fromLandmark_.resize(count * k);
    toLandmark_.resize(count * k);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t m = 0; m < k; ++m) {
            fromLandmark_[i * k + m] = from[m][i];
            toLandmark_[i * k + m] = to[m][i];
        }
    goalFrom_.resize(k);
    goalTo_.resize(k);
}

// --- distances over the ground -------------------------------------------------------------------
//
// The shortest distance over the ground (seen from above) from a corner to every vertex, measured
// once when the query is built: a sweep whose nodes are the stretches of an edge seen from a root
// (the corner, or a wall's corner the way turns round), each leading into the polygon beyond. A
// vertex's distance is the least over the nodes whose polygon it belongs to: straight from the root
// when in sight, else round the stretch's end. A search bounds the shortest way with these from below.

bool NavQuery::measureGround(int corner, int startPoly, std::vector<double>& reached) const {
    struct Stretch {
        glm::dvec2 root, a, b;
        int rootVertex, aVertex, bVertex; // the vertex each is, or -1
        int poly, edge;                   // the polygon it leads into, through its edge `edge`
        bool edgeOn;                      // the root lies on the edge: all the polygon is in sight
        double cost;                      // of the way to the root
    };
    constexpr double kEpsilon = 1e-9;
    const std::size_t most = kMostSweepNodes * static_cast<std::size_t>(polyCount());
    std::vector<Stretch> nodes;
    std::vector<std::pair<double, int>> open; // nearest the node comes to the corner, node
    std::vector<double> rootCost(verts_.size(), kInfD);
    std::vector<bool> inSight(static_cast<std::size_t>(polyCount()), false); // all seen from the corner
    auto later = [](const std::pair<double, int>& x, const std::pair<double, int>& y) {
        return x.first > y.first;
    };
    auto through = [&](int poly, int e, const glm::dvec2& root, int rootVertex, double cost,
                       const glm::dvec2& a, int aVertex, const glm::dvec2& b, int bVertex) {
        const NavMesh::Poly& p = mesh_.polys[static_cast<std::size_t>(poly)];
        const std::uint16_t next = p.neighbours[e];
        if (next == NavMesh::kNoNeighbour) return;
        const NavMesh::Poly& q = mesh_.polys[next];
        int back = -1;
        for (int i = 0; i < q.vertCount && back < 0; ++i)
            if (q.neighbours[i] == poly) back = i;
        if (back < 0) return; // a one-way neighbour (never in a baked mesh)
        const glm::dvec2 e0 = ground(verts_[p.verts[e]]), e1 = ground(verts_[p.verts[(e + 1) % p.vertCount]]);
        bool edgeOn = false;
        if (std::abs(cross(e0, e1, root)) <= kEpsilon * std::max(1.0, glm::dot(e1 - e0, e1 - e0))) {
            // The root on the edge's line: on the edge it sees all of the polygon beyond (the corner
            // itself once for each polygon round it), off it nothing.
            if (glm::dot(root - e0, e1 - e0) < -kEpsilon || glm::dot(root - e1, e0 - e1) < -kEpsilon) return;
            if (rootVertex == corner) {
                if (inSight[next]) return;
                inSight[next] = true;
            }
            edgeOn = true;
        }
        nodes.push_back({root, a, b, rootVertex, aVertex, bVertex, next, back, edgeOn, cost});
        open.emplace_back(cost + distanceToSegment(root, a, b), static_cast<int>(nodes.size() - 1));
        std::push_heap(open.begin(), open.end(), later);
    };
    const glm::dvec2 start = ground(verts_[static_cast<std::size_t>(corner)]);
    rootCost[static_cast<std::size_t>(corner)] = 0.0;
    {
        const NavMesh::Poly& p = mesh_.polys[static_cast<std::size_t>(startPoly)];
        inSight[static_cast<std::size_t>(startPoly)] = true;
        for (int e = 0; e < p.vertCount; ++e) {
            const int i0 = p.verts[e], i1 = p.verts[(e + 1) % p.vertCount];
            const glm::dvec2 v0 = ground(verts_[static_cast<std::size_t>(i0)]);
            reached[static_cast<std::size_t>(i0)] =
                std::min(reached[static_cast<std::size_t>(i0)], glm::distance(start, v0));
            through(startPoly, e, start, corner, 0.0, v0, i0, ground(verts_[static_cast<std::size_t>(i1)]),
                    i1);
        }
    }
    while (!open.empty()) {
        if (nodes.size() > most) return false;
        std::pop_heap(open.begin(), open.end(), later);
        const Stretch node = nodes[static_cast<std::size_t>(open.back().second)];
        open.pop_back();
        // A root reached for less since: that node goes on from it.
        if (node.cost > rootCost[static_cast<std::size_t>(node.rootVertex)] + 1e-6) continue;
        const NavMesh::Poly& q = mesh_.polys[static_cast<std::size_t>(node.poly)];
        const double sign = cross(node.root, node.a, node.b) >= 0.0 ? 1.0 : -1.0;
        // Which side of the sight lines through a and b a point lies: >= 0 in view.
        auto pastA = [&](const glm::dvec2& x) { return cross(node.root, node.a, x) * sign; };
        auto pastB = [&](const glm::dvec2& x) { return cross(node.root, x, node.b) * sign; };
        // In view give or take the rounding of the mesh's coordinates.
        auto slack = [&](const glm::dvec2& end, const glm::dvec2& x) {
            return kCollinear * glm::distance(node.root, end) * glm::distance(node.root, x);
        };
        auto inViewA = [&](const glm::dvec2& x) { return node.edgeOn || pastA(x) >= -slack(node.a, x); };
        auto inViewB = [&](const glm::dvec2& x) { return node.edgeOn || pastB(x) >= -slack(node.b, x); };
        // The way turns round an end of the stretch only where that is a vertex with a wall beyond
        // the sight line through it (or along it); elsewhere the root sees past it.
        auto turnsAt = [&](int vertex, auto&& clear) {
            if (node.edgeOn || vertex < 0) return false;
            for (int i = wallStart_[static_cast<std::size_t>(vertex)];
                 i < wallStart_[static_cast<std::size_t>(vertex) + 1]; ++i)
                if (!clear(ground(verts_[static_cast<std::size_t>(wallEnds_[static_cast<std::size_t>(i)])])))
                    return true;
            return false;
        };
        const bool turnAtA =
            turnsAt(node.aVertex, [&](const glm::dvec2& x) { return pastA(x) > slack(node.a, x); });
        const bool turnAtB =
            turnsAt(node.bVertex, [&](const glm::dvec2& x) { return pastB(x) > slack(node.b, x); });
        const double costA = node.cost + glm::distance(node.root, node.a);
        const double costB = node.cost + glm::distance(node.root, node.b);
        for (int i = 0; i < q.vertCount; ++i) {
            const glm::dvec2 v = ground(verts_[q.verts[i]]);
            double& d = reached[q.verts[i]];
            if (inViewA(v) && inViewB(v))
                d = std::min(d, node.cost + glm::distance(node.root, v));
            else if (!inViewA(v) && turnAtA)
                d = std::min(d, costA + glm::distance(node.a, v));
            else if (!inViewB(v) && turnAtB)
                d = std::min(d, costB + glm::distance(node.b, v));
        }
        auto turn = [&](bool turns, int vertex, double cost) {
            if (!turns || cost > rootCost[static_cast<std::size_t>(vertex)] + 1e-6) return false;
            rootCost[static_cast<std::size_t>(vertex)] =
                std::min(rootCost[static_cast<std::size_t>(vertex)], cost);
            return true;
        };
        const bool keepA = turn(turnAtA, node.aVertex, costA), keepB = turn(turnAtB, node.bVertex, costB);
        for (int e = 0; e < q.vertCount; ++e) {
            if (e == node.edge || q.neighbours[e] == NavMesh::kNoNeighbour) continue;
            const int i0 = q.verts[e], i1 = q.verts[(e + 1) % q.vertCount];
            const glm::dvec2 p0 = ground(verts_[static_cast<std::size_t>(i0)]),
                             p1 = ground(verts_[static_cast<std::size_t>(i1)]);
            if (node.edgeOn) {
                through(node.poly, e, node.root, node.rootVertex, node.cost, p0, i0, p1, i1);
                continue;
            }
            // A sight line meeting the edge this near an end meets it at the end (a corner to turn round).
            auto snap = [](double t) { return t <= kSnap ? 0.0 : t >= 1.0 - kSnap ? 1.0 : t; };
            auto at = [&](double t) { return t == 0.0 ? p0 : t == 1.0 ? p1 : p0 + (p1 - p0) * t; };
            auto vertexAt = [&](double t) { return t == 0.0 ? i0 : t == 1.0 ? i1 : -1; };
            // The part in view of the root, and the parts beyond the sight lines past a and past b.
            double x0, x1, y0, y1, a0, a1, b0, b1;
            nonNegative(pastA(p0), pastA(p1), x0, x1);
            nonNegative(pastB(p0), pastB(p1), y0, y1);
            nonNegative(-pastA(p0), -pastA(p1), a0, a1);
            nonNegative(-pastB(p0), -pastB(p1), b0, b1);
            const double seen0 = snap(std::max(x0, y0)), seen1 = snap(std::min(x1, y1));
            a0 = snap(a0), a1 = snap(a1), b0 = snap(b0), b1 = snap(b1);
            if (seen1 - seen0 > kEpsilon)
                through(node.poly, e, node.root, node.rootVertex, node.cost, at(seen0), vertexAt(seen0),
                        at(seen1), vertexAt(seen1));
            if (keepA && a1 - a0 > kEpsilon)
                through(node.poly, e, node.a, node.aVertex, costA, at(a0), vertexAt(a0), at(a1),
                        vertexAt(a1));
            if (keepB && b1 - b0 > kEpsilon)
                through(node.poly, e, node.b, node.bVertex, costB, at(b0), vertexAt(b0), at(b1),
                        vertexAt(b1));
        }
    }
    return true;
}

// Corners far apart round the rim of the mesh (each the one furthest on the ground from those chosen
// before, the first the furthest from the middle), and every vertex's ground distance from each.
void NavQuery::measureGroundLandmarks() {
    const std::size_t count = verts_.size();
    wallStart_.assign(count + 1, 0);
    auto eachWall = [&](auto&& visit) {
        for (const NavMesh::Poly& poly : mesh_.polys)
            for (int e = 0; e < poly.vertCount; ++e)
                if (poly.neighbours[e] == NavMesh::kNoNeighbour) {
                    const std::uint16_t a = poly.verts[e], b = poly.verts[(e + 1) % poly.vertCount];
                    visit(a, b);
                    visit(b, a);
                }
    };
    eachWall([&](std::uint16_t v, std::uint16_t) { ++wallStart_[v + 1u]; });
    for (std::size_t v = 1; v < wallStart_.size(); ++v) wallStart_[v] += wallStart_[v - 1];
    wallEnds_.resize(static_cast<std::size_t>(wallStart_.back()));
    std::vector<int> fill(wallStart_.begin(), wallStart_.end() - 1);
    eachWall([&](std::uint16_t v, std::uint16_t w) { wallEnds_[static_cast<std::size_t>(fill[v]++)] = w; });

    std::vector<int> polyOf(count, -1);
    for (int p = 0; p < polyCount(); ++p) {
        const NavMesh::Poly& poly = mesh_.polys[static_cast<std::size_t>(p)];
        for (int i = 0; i < poly.vertCount; ++i) polyOf[poly.verts[i]] = p;
    }
    auto isCorner = [&](std::size_t v) { return polyOf[v] >= 0 && wallStart_[v + 1] > wallStart_[v]; };
    Vec3 centre{0.0f};
    int corners = 0;
    for (std::size_t v = 0; v < count; ++v)
        if (isCorner(v)) centre += verts_[v], ++corners;
    if (corners == 0) return;
    centre /= static_cast<float>(corners);
    std::vector<float> farthest(count, -1.0f);
    for (std::size_t v = 0; v < count; ++v)
        if (isCorner(v)) farthest[v] = distance2D(verts_[v], centre);
    std::vector<std::vector<double>> distances;
    while (distances.size() < static_cast<std::size_t>(kGroundLandmarks)) {
        const auto corner =
            static_cast<std::size_t>(std::max_element(farthest.begin(), farthest.end()) - farthest.begin());
        if (farthest[corner] <= 0.0f) break;
        std::vector<double> reached(count, kInfD);
        reached[corner] = 0.0;
        if (!measureGround(static_cast<int>(corner), polyOf[corner], reached)) break; // too costly a mesh
        for (std::size_t v = 0; v < count; ++v) {
            if (distances.empty() && !(reached[v] < kInfD)) farthest[v] = -1.0f; // another part of the mesh
            farthest[v] = std::min(farthest[v], distance2D(verts_[v], verts_[corner]));
        }
        distances.push_back(std::move(reached));
    }
    groundLandmarks_ = static_cast<int>(distances.size());
    const auto k = distances.size();
    groundDistance_.resize(count * k);
    for (std::size_t v = 0; v < count; ++v)
        for (std::size_t m = 0; m < k; ++m) groundDistance_[v * k + m] = distances[m][v];
}

// A lower bound of the shortest way over the ground from `from` to `to`: the straight distance, or by
// the triangle through a landmark, each's distance to a point between bounds from the corners of the
// point's polygon (each in sight of the point).
double NavQuery::shortestBound(const NavPoint& from, const NavPoint& to) const {
    const glm::dvec2 a = ground(from.position), b = ground(to.position);
    double bound = glm::distance(a, b);
    const auto k = static_cast<std::size_t>(groundLandmarks_);
    auto between = [&](int poly, const glm::dvec2& p, std::size_t m, double& low, double& high) {
        const NavMesh::Poly& q = mesh_.polys[static_cast<std::size_t>(poly)];
        low = -kInfD, high = kInfD;
        for (int i = 0; i < q.vertCount; ++i) {
            const double d = groundDistance_[q.verts[i] * k + m];
            const double along = glm::distance(p, ground(verts_[q.verts[i]]));
            low = std::max(low, d - along), high = std::min(high, d + along);
        }
    };
    for (std::size_t m = 0; m < k; ++m) {
        double fromLow, fromHigh, toLow, toHigh;
        between(from.poly, a, m, fromLow, fromHigh);
        between(to.poly, b, m, toLow, toHigh);
        if (!(fromHigh < kInfD && toHigh < kInfD)) continue; // the landmark reaches neither, or one
        bound = std::max({bound, toLow - fromHigh, fromLow - toHigh});
    }
    return bound;
}

// --- points and heights --------------------------------------------------------------------------

bool NavQuery::contains(int poly, const Vec3& p) const {
    const NavMesh::Poly& polygon = mesh_.polys[static_cast<std::size_t>(poly)];
    bool inside = false;
    for (int i = 0, j = polygon.vertCount - 1; i < polygon.vertCount; j = i++) {
        const Vec3& a = verts_[polygon.verts[i]];
        const Vec3& b = verts_[polygon.verts[j]];
        // Comparing one end strictly and the other not makes a corner shared by two edges count
        // once where the outline passes through it. Edges level in z fail the first test, which
        // also keeps the division from meeting zero.
        if (((a.z > p.z) != (b.z > p.z)) && (p.x < (b.x - a.x) * (p.z - a.z) / (b.z - a.z) + a.x))
            inside = !inside;
    }
    return inside;
}

// Finds the detail triangle over or under p by its three corner weights and blends the corner
// heights with them. Outside every triangle, the one whose smallest weight is largest is used.
float NavQuery::height(int poly, const Vec3& p) const {
    const NavMesh::Detail& d = mesh_.details[static_cast<std::size_t>(poly)];
    float best = -kInf;
    float weights[3] = {1.0f / 3, 1.0f / 3, 1.0f / 3};
    const Vec3* bestTri[3] = {nullptr, nullptr, nullptr};
    for (std::uint32_t t = d.triBase; t < d.triBase + d.triCount; ++t) {
        const auto& tri = mesh_.detailTris[t];
        const Vec3& a = mesh_.detailVerts[d.vertBase + tri[0]];
        const Vec3& b = mesh_.detailVerts[d.vertBase + tri[1]];
        const Vec3& c = mesh_.detailVerts[d.vertBase + tri[2]];
        const float det = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        // A triangle with almost no area seen from above would divide by nearly zero, so it is
        // passed over.
        if (std::abs(det) < 1e-12f) continue;
        const float wa = ((b.z - c.z) * (p.x - c.x) + (c.x - b.x) * (p.z - c.z)) / det;
        const float wb = ((c.z - a.z) * (p.x - c.x) + (a.x - c.x) * (p.z - c.z)) / det;
        const float wc = 1.0f - wa - wb;
        const float least = std::min({wa, wb, wc});
        if (least > best) {
            best = least;
            weights[0] = wa, weights[1] = wb, weights[2] = wc;
            bestTri[0] = &a, bestTri[1] = &b, bestTri[2] = &c;
        }
        // No negative weight means p is inside this triangle or on its edge, so the rest need not
        // be tried.
        if (least >= 0.0f) break;
    }
    // With no usable triangle, the polygon's first corner supplies the height.
    if (!bestTri[0]) return verts_[mesh_.polys[static_cast<std::size_t>(poly)].verts[0]].y;
    // A point just outside every triangle (on the polygon's rim) takes the nearest one's edge.
    float sum = 0.0f;
    // Negative weights become zero and the rest are scaled back to a sum of one. Weights 0.7, 0.5
    // and -0.2 become 0.7, 0.5 and 0, and dividing by 1.2 gives about 0.58, 0.42 and 0. Without
    // this the height would be extrapolated beyond the triangle.
    for (float& w : weights) sum += (w = std::max(w, 0.0f));
    float y = 0.0f;
    for (int i = 0; i < 3; ++i) y += weights[i] / sum * bestTri[i]->y;
    return y;
}

// Nearest is judged from above: a point inside keeps its x and z, and one outside moves to the
// closest place on the outline. The height of p plays no part.
Vec3 NavQuery::closestPointOnPoly(int poly, const Vec3& p) const {
    if (contains(poly, p)) return {p.x, height(poly, p), p.z};
    const NavMesh::Poly& polygon = mesh_.polys[static_cast<std::size_t>(poly)];
    float best = kInf;
    Vec3 q = p;
    for (int i = 0, j = polygon.vertCount - 1; i < polygon.vertCount; j = i++) {
        const Vec3& a = verts_[polygon.verts[j]];
        const Vec3& b = verts_[polygon.verts[i]];
        float t;
        if (const float d2 = distanceToSegment2(p, a, b, t); d2 < best) {
            best = d2;
            q = a + (b - a) * t;
        }
    }
    // The edge gave a height along the straight line between two corners; the detail surface
    // replaces it.
    q.y = height(poly, q);
    return q;
}

std::optional<NavPoint> NavQuery::nearest(const Vec3& p, const Vec3& halfExtents) const {
    if (mesh_.polys.empty()) return std::nullopt;
    const Bounds box{p.x - halfExtents.x, p.z - halfExtents.z, p.x + halfExtents.x,
                     p.z + halfExtents.z, p.y - halfExtents.y, p.y + halfExtents.y};
    if (!(box.minX <= box.maxX && box.minZ <= box.maxZ && box.minY <= box.maxY)) return std::nullopt; // NaN
    if (auto onFloor = onLoneFloor(p, halfExtents.y)) return onFloor;
    const int x0 = cellOf(box.minX, gridX_, gridCell_, gridW_),
              x1 = cellOf(box.maxX, gridX_, gridCell_, gridW_);
    const int z0 = cellOf(box.minZ, gridZ_, gridCell_, gridH_),
              z1 = cellOf(box.maxZ, gridZ_, gridCell_, gridH_);
    const std::uint32_t stamp = nextStamp();
    std::optional<NavPoint> best;
    float bestDistance = kInf;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const auto cell = static_cast<std::size_t>(z * gridW_ + x);
            for (int i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
                const int poly = cellPolys_[static_cast<std::size_t>(i)];
                if (std::exchange(seen_[static_cast<std::size_t>(poly)], stamp) == stamp) continue;
                const Bounds& b = bounds_[static_cast<std::size_t>(poly)];
                if (b.maxX < box.minX || b.minX > box.maxX || b.maxZ < box.minZ || b.minZ > box.maxZ ||
                    b.maxY < box.minY || b.minY > box.maxY)
                    continue;
                const Vec3 q = closestPointOnPoly(poly, p);
                float d;
                if (contains(poly, p)) {
                    const float above = std::max(0.0f, std::abs(q.y - p.y) - mesh_.agentClimb);
                    d = above * above;
                } else {
                    const Vec3 e = q - p;
                    d = glm::dot(e, e);
                }
                if (d < bestDistance) {
                    bestDistance = d;
                    best = NavPoint{poly, q};
                }
            }
        }
    return best;
}

// --- A* ------------------------------------------------------------------------------------------

bool NavQuery::findPolys(const NavPoint& from, const NavPoint& to, std::vector<int>& polys) const {
    polys.clear();
    visits_ = 0;
    linkPath_ = false;
    const int n = polyCount();
    if (from.poly < 0 || from.poly >= n || to.poly < 0 || to.poly >= n) return false;
    if (from.poly == to.poly) {
        polys.push_back(from.poly);
        return true;
    }
    // The links stand for the way through a polygon by its edges' midpoints, so their shortest chain
    // may pass a building on the longer side: its path is kept when it is within a hair of the
    // shortest way's least possible length, else the polygon search's is. Out of reach, the link
    // search has seen every link it can reach; the polygon search then ends at the reached polygon
    // nearest to the goal.
    if (!links_.empty() && searchLinks(from, to, polys)) {
        straightPath(from.position, to.position, polys, linkCorners_);
        float length = 0.0f;
        for (std::size_t i = 1; i < linkCorners_.size(); ++i)
            length += glm::distance(linkCorners_[i - 1], linkCorners_[i]);
        linkPath_ = length <= kCertain * static_cast<float>(shortestBound(from, to));
        if (linkPath_) return true;
        polys.clear();
    }
    searchPolys(from, to, polys);
    return true;
}

bool NavQuery::searchLinks(const NavPoint& from, const NavPoint& to, std::vector<int>& polys) const {
    const Vec3& goal = to.position;
    const auto k = static_cast<std::size_t>(landmarks_);
    // The distance from each landmark to the goal (through a link into its polygon) and from the goal
    // to it (through a link out). The landmarks lie in one part of the mesh: a goal elsewhere, cut off
    // from any of them, is steered to by the straight distance alone.
    bool landmarked = k > 0;
    for (std::size_t m = 0; m < k; ++m) {
        float in = kInf, out = kInf;
        for (int i = intoStart_[static_cast<std::size_t>(to.poly)];
             i < intoStart_[static_cast<std::size_t>(to.poly + 1)]; ++i) {
            const auto l = static_cast<std::size_t>(intoLinks_[static_cast<std::size_t>(i)]);
            in = std::min(in, fromLandmark_[l * k + m] + glm::distance(links_[l].position, goal));
        }
        for (int i = linkStart_[static_cast<std::size_t>(to.poly)];
             i < linkStart_[static_cast<std::size_t>(to.poly + 1)]; ++i) {
            const auto l = static_cast<std::size_t>(i);
            out = std::min(out, glm::distance(goal, links_[l].position) + toLandmark_[l * k + m]);
        }
        goalFrom_[m] = in, goalTo_[m] = out;
        landmarked = landmarked && in < kInf && out < kInf;
    }
    // A lower bound of the way from a link to the goal: the straight distance, or by the triangle
    // through a landmark, whichever is longer (infinite: the link cannot lead to the goal). One pass
    // over the link's landmark distances, side by side in memory.
    auto heuristic = [&](std::size_t l) {
        const float h = glm::distance(links_[l].position, goal) * kHeuristicScale;
        if (!landmarked) return h;
        const float* fromIt = &fromLandmark_[l * kLandmarks];
        const float* toIt = &toLandmark_[l * kLandmarks];
        // Four running maxima side by side, which the compiler turns into vector instructions.
        float through[4] = {-kInf, -kInf, -kInf, -kInf};
        for (std::size_t m = 0; m < kLandmarks; m += 4)
            for (std::size_t j = 0; j < 4; ++j) {
                const float viaFrom = goalFrom_[m + j] - fromIt[m + j], viaTo = toIt[m + j] - goalTo_[m + j];
                const float bound = viaFrom > viaTo ? viaFrom : viaTo;
                through[j] = through[j] > bound ? through[j] : bound;
            }
        const float best = std::max(std::max(through[0], through[1]), std::max(through[2], through[3]));
        return std::max(h, best - kLandmarkSlack);
        return h;
    };
    const std::uint32_t stamp = nextStamp();
    // Totals within the same centimetre count as equal, and among them the entry pushed last goes
    // first: on an open ground many ways are as short give or take a rounding, and the search follows
    // one of them to its end instead of opening each in turn.
    auto later = [](const Open& a, const Open& b) {
        return a.band > b.band || (a.band == b.band && a.order < b.order);
    };
    linkOpen_.clear();
    std::uint32_t pushed = 0;
    auto reach = [&](int link, float cost, int parent) {
        const auto l = static_cast<std::size_t>(link);
        LinkNode& node = linkNodes_[l];
        const bool intoGoal = links_[l].to == to.poly;
        if (node.stamp != stamp) { // first reached: its bound, the same however often it is reached again
            const float left = intoGoal ? glm::distance(links_[l].position, goal) : heuristic(l);
            node = LinkNode{kInf, kInf, -1, stamp, false, left};
        } else if (node.closed) {
            return;
        }
        if (intoGoal) cost += node.left; // the way on to the goal is known
        const float total = intoGoal ? cost : cost + node.left;
        if (!(total < node.total)) return; // (infinite: no way on; a NaN from a hostile mesh is no better)
        node.cost = cost, node.total = total, node.parent = parent;
        const auto band =
            static_cast<std::int32_t>(std::min(total * kBandsPerMetre, 2e9f)); // (a hostile mesh's size)
        linkOpen_.push_back({total, band, pushed++, link});
        std::push_heap(linkOpen_.begin(), linkOpen_.end(), later);
    };
    for (int i = linkStart_[static_cast<std::size_t>(from.poly)];
         i < linkStart_[static_cast<std::size_t>(from.poly + 1)]; ++i)
        reach(i, glm::distance(from.position, links_[static_cast<std::size_t>(i)].position), -1);
    while (!linkOpen_.empty()) {
        std::pop_heap(linkOpen_.begin(), linkOpen_.end(), later);
        const Open top = linkOpen_.back();
        linkOpen_.pop_back();
        LinkNode& node = linkNodes_[static_cast<std::size_t>(top.link)];
        if (node.closed || top.total > node.total) continue; // an older entry of a link since improved
        node.closed = true;
        ++visits_;
        const Link& link = links_[static_cast<std::size_t>(top.link)];
        if (link.to == to.poly) {
            for (int l = top.link; l >= 0; l = linkNodes_[static_cast<std::size_t>(l)].parent)
                polys.push_back(links_[static_cast<std::size_t>(l)].to);
            polys.push_back(from.poly);
            std::reverse(polys.begin(), polys.end());
            return true;
        }
        for (int i = linkStart_[static_cast<std::size_t>(link.to)];
             i < linkStart_[static_cast<std::size_t>(link.to + 1)]; ++i) {
            const Link& next = links_[static_cast<std::size_t>(i)];
            if (next.to == link.from) continue; // straight back
            reach(i, node.cost + glm::distance(link.position, next.position), top.link);
        }
    }
    return false;
}

void NavQuery::searchPolys(const NavPoint& from, const NavPoint& to, std::vector<int>& polys) const {
    const std::uint32_t stamp = nextStamp();
    auto fresh = [&](int i) -> Node& {
        Node& node = nodes_[static_cast<std::size_t>(i)];
        if (node.stamp != stamp) node = Node{kInf, kInf, -1, stamp, false, Vec3{0.0f}};
        return node;
    };
    auto later = [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
        return a.first > b.first;
    };
    open_.clear();
    Node& start = fresh(from.poly);
    start.cost = 0.0f;
    start.total = glm::distance(from.position, to.position) * kHeuristicScale;
    start.position = from.position;
    open_.emplace_back(start.total, from.poly);
    int nearestReached = from.poly;
    float nearestLeft = start.total;
    bool reached = false;
    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end(), later);
        const auto [total, current] = open_.back();
        open_.pop_back();
        Node& node = nodes_[static_cast<std::size_t>(current)];
        if (node.closed || total > node.total) continue; // an older entry of a node since improved
        node.closed = true;
        ++visits_;
        if (current == to.poly) {
            reached = true;
            break;
        }
        const NavMesh::Poly& poly = mesh_.polys[static_cast<std::size_t>(current)];
        for (int e = 0; e < poly.vertCount; ++e) {
            const std::uint16_t next = poly.neighbours[e];
            if (next == NavMesh::kNoNeighbour || next == node.parent) continue;
            const bool isNew = nodes_[next].stamp != stamp;
            Node& neighbour = fresh(next);
            if (isNew)
                neighbour.position =
                    (verts_[poly.verts[e]] + verts_[poly.verts[(e + 1) % poly.vertCount]]) * 0.5f;
            float cost = node.cost + glm::distance(node.position, neighbour.position);
            float left = 0.0f;
            if (next == to.poly)
                cost += glm::distance(neighbour.position, to.position);
            else
                left = glm::distance(neighbour.position, to.position) * kHeuristicScale;
            if (!(cost + left < neighbour.total)) continue; // (a NaN from a hostile mesh is no better)
            neighbour.parent = current;
            neighbour.cost = cost;
            neighbour.total = cost + left;
            neighbour.closed = false;
            open_.emplace_back(neighbour.total, next);
            std::push_heap(open_.begin(), open_.end(), later);
            if (left < nearestLeft) {
                nearestLeft = left;
                nearestReached = next;
            }
        }
    }
    for (int p = reached ? to.poly : nearestReached; p >= 0; p = nodes_[static_cast<std::size_t>(p)].parent)
        polys.push_back(p);
    std::reverse(polys.begin(), polys.end());
}

// --- the funnel ----------------------------------------------------------------------------------

void NavQuery::portal(int from, int to, Vec3& left, Vec3& right) const {
    const NavMesh::Poly& poly = mesh_.polys[static_cast<std::size_t>(from)];
    for (int e = 0; e < poly.vertCount; ++e)
        if (poly.neighbours[e] == to) {
            left = verts_[poly.verts[e]];
            right = verts_[poly.verts[(e + 1) % poly.vertCount]];
            return;
        }
    left = right = verts_[poly.verts[0]]; // not neighbours: never the case on a path of findPolys
}

// Keeps a wedge from the last fixed corner, the apex, to the sides of the portals ahead and
// narrows it portal by portal. When one side crosses the other, the path must bend at the side
// that was crossed, which becomes the new apex.
void NavQuery::straightPath(const Vec3& from, const Vec3& to, std::span<const int> polys,
                            std::vector<Vec3>& corners) const {
    corners.clear();
    corners.push_back(from);
    if (polys.empty()) return;
    // Three polygons give 4 entries: the start, two portals and the end. Start and end are portals
    // of no width, and the end one forces the last bends to be found.
    const std::size_t count = polys.size() + 1; // the start, a portal between each two polygons, the end
    portalLeft_.clear();
    portalRight_.clear();
    portalLeft_.push_back(from);
    portalRight_.push_back(from);
    for (std::size_t i = 1; i < polys.size(); ++i) {
        Vec3 left, right;
        portal(polys[i - 1], polys[i], left, right);
        portalLeft_.push_back(left);
        portalRight_.push_back(right);
    }
    portalLeft_.push_back(to);
    portalRight_.push_back(to);

    // Portal i leads into polys[i], so that polygon supplies the corner's height; the end's index
    // is one past the list and is clamped to the last polygon.
    auto add = [&](const Vec3& p, std::size_t portalIndex) {
        if (samePoint2(corners.back(), p)) return;
        const int poly = polys[std::min(portalIndex, polys.size() - 1)];
        corners.push_back({p.x, height(poly, p), p.z});
    };
    Vec3 apex = from, left = from, right = from;
    std::size_t apexIndex = 0, leftIndex = 0, rightIndex = 0;
    for (std::size_t i = 1; i < count; ++i) {
        const Vec3& nextLeft = portalLeft_[i];
        const Vec3& nextRight = portalRight_[i];
        // With the apex at (0, 0), right at (1, -1) and left at (1, 1), a next right of (1, 0)
        // gives -1 here and 1 against the left side, so the wedge narrows. A next right of (1, 2)
        // gives -1 against the left side: it has crossed. A portal that would widen the wedge
        // leaves this side as it is.
        if (triArea2(apex, right, nextRight) <= 0.0f) {
            if (samePoint2(apex, right) || triArea2(apex, left, nextRight) > 0.0f) {
                right = nextRight; // the funnel narrows
                rightIndex = i;
            } else {
                // The right side crossed the left one: the left corner is on the path.
                add(left, leftIndex);
                apex = left;
                apexIndex = leftIndex;
                right = left = apex;
                rightIndex = leftIndex = apexIndex;
                // The scan resumes at the portal just after the new apex, since the ones passed
                // since then were judged from the old apex.
                i = apexIndex;
                continue;
            }
        }
        // The mirror image of the right side, with the signs reversed.
        if (triArea2(apex, left, nextLeft) >= 0.0f) {
            if (samePoint2(apex, left) || triArea2(apex, right, nextLeft) < 0.0f) {
                left = nextLeft;
                leftIndex = i;
            } else {
                add(right, rightIndex);
                apex = right;
                apexIndex = rightIndex;
                right = left = apex;
                rightIndex = leftIndex = apexIndex;
                i = apexIndex;
                continue;
            }
        }
    }
    // The end keeps the caller's exact position and height, replacing a corner that fell on it.
    // When the start is the sole corner so far, the end is still added, so a path through at least
    // one polygon has two points or more.
    if (samePoint2(corners.back(), to) && corners.size() > 1)
        corners.back() = to;
    else
        corners.push_back(to);
}

bool NavQuery::findPath(const NavPoint& from, const NavPoint& to, std::vector<Vec3>& corners) const {
    if (!findPolys(from, to, polysScratch_)) {
        corners.clear();
        return false;
    }
    if (linkPath_) { // its corners are worked out already
        corners.assign(linkCorners_.begin(), linkCorners_.end());
        return true;
    }
    const int last = polysScratch_.back();
    const Vec3 goal = last == to.poly ? to.position : closestPointOnPoly(last, to.position);
    straightPath(from.position, goal, polysScratch_, corners);
    return true;
}

// --- moving along the surface --------------------------------------------------------------------

NavPoint NavQuery::moveAlongSurface(const NavPoint& from, const Vec3& target) const {
    if (from.poly < 0 || from.poly >= polyCount()) return from;
    const std::uint32_t stamp = nextStamp();
    const Vec3 centre = (from.position + target) * 0.5f;
    // The search stays in a circle around the middle of the move. Going from x = 0 to x = 2 gives
    // centre 1 and reach 1.001, the extra millimetre keeping edges that touch the rim.
    const float reach = distance2D(from.position, target) * 0.5f + 0.001f;
    NavPoint best = from;
    float bestDistance = kInf;
    queue_.clear();
    queue_.push_back(from.poly);
    seen_[static_cast<std::size_t>(from.poly)] = stamp;
    for (std::size_t head = 0; head < queue_.size(); ++head) {
        const int current = queue_[head];
        if (contains(current, target)) {
            best = {current, target};
            // Zero also keeps the fallback after the loop from replacing this answer.
            bestDistance = 0.0f;
            break;
        }
        const NavMesh::Poly& poly = mesh_.polys[static_cast<std::size_t>(current)];
        for (int e = 0; e < poly.vertCount; ++e) {
            const Vec3& a = verts_[poly.verts[e]];
            const Vec3& b = verts_[poly.verts[(e + 1) % poly.vertCount]];
            const std::uint16_t next = poly.neighbours[e];
            float t;
            if (next == NavMesh::kNoNeighbour) {
                // A wall: the move may end on it, at its point nearest to the target.
                if (const float d2 = distanceToSegment2(target, a, b, t); d2 < bestDistance) {
                    bestDistance = d2;
                    best = {current, a + (b - a) * t};
                }
                continue;
            }
            if (seen_[next] == stamp || queue_.size() >= kMaxMoveVisits) continue;
            // An edge outside the circle is not crossed, but its neighbour stays unmarked and may
            // still be entered through another edge.
            if (distanceToSegment2(centre, a, b, t) > reach * reach) continue;
            seen_[next] = stamp;
            queue_.push_back(next);
        }
    }
    if (bestDistance == kInf) // no wall within reach and the target in no polygon reached: the nearest
        for (const int poly : queue_) {
            const Vec3 q = closestPointOnPoly(poly, target);
            const float d2 = glm::dot(q - target, q - target);
            if (d2 < bestDistance) bestDistance = d2, best = {poly, q};
        }
    // The position so far has the target's height or that of a polygon edge, so the surface height
    // is set last.
    best.position.y = height(best.poly, best.position);
    return best;
}

} // namespace engine
