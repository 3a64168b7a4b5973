// Path queries over the baked navigation mesh.
//
// Sections: building the grid · points and heights · A* · the funnel · moving along the surface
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

// Twice the signed area of the triangle a, b, c seen from above (x and z).
float triArea2(const Vec3& a, const Vec3& b, const Vec3& c) {
    const float abx = b.x - a.x, abz = b.z - a.z, acx = c.x - a.x, acz = c.z - a.z;
    return acx * abz - abx * acz;
}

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
    nodes_.resize(static_cast<std::size_t>(n));
    open_.reserve(static_cast<std::size_t>(8 * n + 8));
    seen_.assign(static_cast<std::size_t>(n), 0);
    queue_.reserve(kMaxMoveVisits);
    portalLeft_.reserve(static_cast<std::size_t>(n + 2));
    portalRight_.reserve(static_cast<std::size_t>(n + 2));
    polysScratch_.reserve(static_cast<std::size_t>(n));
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
        stamp_ = 1;
    }
    return stamp_;
}

// --- points and heights --------------------------------------------------------------------------

bool NavQuery::contains(int poly, const Vec3& p) const {
    const NavMesh::Poly& polygon = mesh_.polys[static_cast<std::size_t>(poly)];
    bool inside = false;
    for (int i = 0, j = polygon.vertCount - 1; i < polygon.vertCount; j = i++) {
        const Vec3& a = verts_[polygon.verts[i]];
        const Vec3& b = verts_[polygon.verts[j]];
        if (((a.z > p.z) != (b.z > p.z)) && (p.x < (b.x - a.x) * (p.z - a.z) / (b.z - a.z) + a.x))
            inside = !inside;
    }
    return inside;
}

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
        if (least >= 0.0f) break;
    }
    if (!bestTri[0]) return verts_[mesh_.polys[static_cast<std::size_t>(poly)].verts[0]].y;
    // A point just outside every triangle (on the polygon's rim) takes the nearest one's edge.
    float sum = 0.0f;
    for (float& w : weights) sum += (w = std::max(w, 0.0f));
    float y = 0.0f;
    for (int i = 0; i < 3; ++i) y += weights[i] / sum * bestTri[i]->y;
    return y;
}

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
    const int n = polyCount();
    if (from.poly < 0 || from.poly >= n || to.poly < 0 || to.poly >= n) return false;
    if (from.poly == to.poly) {
        polys.push_back(from.poly);
        return true;
    }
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
    return true;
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

void NavQuery::straightPath(const Vec3& from, const Vec3& to, std::span<const int> polys,
                            std::vector<Vec3>& corners) const {
    corners.clear();
    corners.push_back(from);
    if (polys.empty()) return;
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
                i = apexIndex;
                continue;
            }
        }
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
    best.position.y = height(best.poly, best.position);
    return best;
}

} // namespace engine
