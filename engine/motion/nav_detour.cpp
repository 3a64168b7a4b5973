// Steering a path round the people in the way: find the first disc a leg enters, try the corner where
// the lines from both ends that graze it meet (the near side first, the disc grown step by step),
// keep the first one the mesh joins to both ends of the leg, and look at the new legs again.
#include "engine/motion/nav_detour.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/motion/nav_query.h"

namespace engine {

namespace {

constexpr int kMostCorners = 24;  // added to one path at most
constexpr float kStepOut = 0.25f; // how much further out each try beside a disc goes
constexpr int kTries = 12;        // per side
constexpr float kReached = 0.05f; // a move over the mesh that ends this near its target got there
const Vec3 kExtents{0.5f, 2.0f, 0.5f};

glm::vec2 flat(const Vec3& v) {
    return {v.x, v.z};
}

bool inside(const Vec3& p, const NavDisc& d) {
    const glm::vec2 off = flat(p) - flat(d.centre);
    return glm::dot(off, off) < d.radius * d.radius;
}

// Where along a -> b (0..1) the leg first comes inside the disc, or none.
std::optional<float> entry(const Vec3& a, const Vec3& b, const NavDisc& d) {
    const glm::vec2 o = flat(a) - flat(d.centre), dir = flat(b) - flat(a);
    const float aa = glm::dot(dir, dir);
    if (aa < 1e-8f) return std::nullopt;
    const float bb = glm::dot(o, dir), cc = glm::dot(o, o) - d.radius * d.radius;
    const float disc = bb * bb - aa * cc;
    if (disc <= 0.0f) return std::nullopt;
    const float t = (-bb - std::sqrt(disc)) / aa;
    if (t < 0.0f || t > 1.0f) return std::nullopt;
    return t;
}

// Whether the mesh leads straight from `from` to `to` (no wall between).
bool open(const NavQuery& query, const Vec3& from, const Vec3& to) {
    const auto start = query.nearest(from, kExtents);
    if (!start) return false;
    const NavPoint end = query.moveAlongSurface(*start, to);
    return glm::length(flat(end.position) - flat(to)) < kReached;
}

glm::vec2 turned(const glm::vec2& v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Where the line from `a` that grazes a disc of `radius` round `c` on side `side` (+1 left, -1 right
// of the way from a to c) meets the one from `b` on the same side: the one corner that takes a walk
// from a to b past the disc. None when the two lines do not meet ahead of both.
std::optional<glm::vec2> graze(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c, float radius,
                               float side) {
    const glm::vec2 toA = c - a, toB = c - b;
    const float la = glm::length(toA), lb = glm::length(toB);
    if (la <= radius || lb <= radius) return std::nullopt;
    const glm::vec2 da = turned(toA / la, side * std::asin(radius / la));
    const glm::vec2 db = turned(toB / lb, -side * std::asin(radius / lb));
    // a + da s = b + db t
    const float det = da.x * -db.y - da.y * -db.x;
    if (std::abs(det) < 1e-6f) return std::nullopt;
    const glm::vec2 w = b - a;
    const float s = (w.x * -db.y - w.y * -db.x) / det;
    const float t = (da.x * w.y - da.y * w.x) / det;
    if (s <= 0.0f || t <= 0.0f) return std::nullopt;
    return a + da * s;
}

// A corner beside `d` that both `a` and `b` reach over the mesh, outside every disc: where the lines
// that graze it meet, the side the leg passed on first, the disc grown step by step.
std::optional<Vec3> besideDisc(const NavQuery& query, const Vec3& a, const Vec3& b, const NavDisc& d,
                               std::span<const NavDisc> discs) {
    const glm::vec2 fa = flat(a), fb = flat(b), c = flat(d.centre), dir = fb - fa;
    const float cross = dir.x * (c.y - fa.y) - dir.y * (c.x - fa.x);
    const float near = cross > 0.0f ? -1.0f : 1.0f; // the side of the way to c that the leg runs on
    for (const float side : {near, -near})
        for (int i = 0; i < kTries; ++i) {
            const auto p = graze(fa, fb, c, d.radius * 1.05f + kStepOut * static_cast<float>(i), side);
            if (!p) continue;
            const auto on = query.nearest(Vec3{p->x, d.centre.y, p->y}, kExtents);
            if (!on || glm::length(flat(on->position) - *p) > kReached) continue;
            bool clear = true;
            for (const NavDisc& other : discs) clear = clear && !inside(on->position, other);
            if (clear && open(query, a, on->position) && open(query, on->position, b)) return on->position;
        }
    return std::nullopt;
}

} // namespace

void steerRound(const NavQuery& query, std::span<const NavDisc> discs, std::vector<Vec3>& corners) {
    if (discs.empty()) return;
    int added = 0;
    for (std::size_t i = 0; i + 1 < corners.size() && added < kMostCorners;) {
        const Vec3 a = corners[i], b = corners[i + 1];
        const bool toGoal = i + 2 == corners.size();
        const NavDisc* first = nullptr;
        float firstAt = 2.0f;
        for (const NavDisc& d : discs) {
            // Already against it (the body slides off), or the goal stands at it.
            if (inside(a, d) || (toGoal && inside(b, d))) continue;
            if (const auto t = entry(a, b, d); t && *t < firstAt) {
                firstAt = *t;
                first = &d;
            }
        }
        const std::optional<Vec3> corner = first ? besideDisc(query, a, b, *first, discs) : std::nullopt;
        if (!corner) {
            ++i;
            continue;
        }
        corners.insert(corners.begin() + static_cast<std::ptrdiff_t>(i) + 1, *corner);
        ++added;
    }
}

} // namespace engine
