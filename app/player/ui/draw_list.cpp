// The 2D batcher's geometry. Sections: vertices, filled shapes with soft edges, outlines, text.
#include "app/player/ui/draw_list.h"

#include <algorithm>
#include <cmath>

#include "app/player/ui/font.h"

namespace player {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFringe = 1.0f; // the soft edge's width in pixels

// Clamping comes before scaling, so a channel outside 0 to 1 saturates instead of wrapping in the
// byte: 1.2 gives 255, and 0.5 gives 127.5, rounded to 128.
void toBytes(glm::vec4 c, std::uint8_t* out) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255.0f));
}

// Points on a circle, starting at angle `from` (radians), `count` of them over `sweep`.
void arc(std::vector<glm::vec2>& out, glm::vec2 centre, float radius, float from, float sweep, int count,
         bool closed) {
    // A closed arc leaves out its end point, which would repeat the first; an open one includes
    // both ends. Four points over a full turn fall at 0, 90, 180 and 270 degrees, but over an open
    // quarter turn at 0, 30, 60 and 90.
    const int steps = closed ? count : count - 1;
    for (int i = 0; i < count; ++i) {
        const float a = from + sweep * static_cast<float>(i) / static_cast<float>(std::max(steps, 1));
        out.push_back(centre + radius * glm::vec2{std::cos(a), std::sin(a)});
    }
}

// Each corner's outward direction, scaled so that the edges move by one unit.
void outwardNormals(const std::vector<glm::vec2>& points, std::vector<glm::vec2>& out) {
    const std::size_t n = points.size();
    out.resize(n);
    float area = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = points[i], b = points[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    // The sum is twice the signed area, so its sign tells which way the points run; `side` turns
    // the normals outward for either order.
    const float side = area >= 0.0f ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 prev = points[(i + n - 1) % n], here = points[i], next = points[(i + 1) % n];
        auto edgeNormal = [&](glm::vec2 a, glm::vec2 b) {
            const glm::vec2 d = b - a;
            const float len = glm::length(d);
            return len > 1e-6f ? side * glm::vec2{d.y, -d.x} / len : glm::vec2{0.0f};
        };
        // The sum of two unit normals points along the corner's bisector, and dividing twice it by
        // its squared length gives the miter offset. At a square's corner the sum is (-1, -1) with
        // squared length 2, so the factor is 1 and both edges move by exactly one unit.
        glm::vec2 m = edgeNormal(prev, here) + edgeNormal(here, next);
        const float len2 = glm::dot(m, m);
        // A sharp corner's offset is capped, as a miter limit.
        out[i] = len2 > 1e-6f ? m * (2.0f / std::max(len2, 0.5f)) : glm::vec2{0.0f};
    }
}

} // namespace

// ---- vertices ------------------------------------------------------------------------------------

void DrawList::startRun(bool glyphs) {
    // An empty last run is relabelled rather than left behind, and a run of the same kind is
    // extended, so a new run begins only where shapes and glyphs alternate.
    if (!runs_.empty() && (runs_.back().glyphs == glyphs || runs_.back().count == 0)) {
        runs_.back().glyphs = glyphs;
        return;
    }
    runs_.push_back({vertices_.size(), 0, glyphs});
}

// Counts towards the last run, so startRun must have been called before the first vertex.
void DrawList::vertex(glm::vec2 p, glm::vec2 uv, const std::uint8_t* rgba) {
    vertices_.push_back({p.x, p.y, uv.x, uv.y, {rgba[0], rgba[1], rgba[2], rgba[3]}});
    ++runs_.back().count;
}

// Joins two closed rings with two triangles per segment, the last segment wrapping to the first
// point. Both rings need the same number of points in matching order, because `outer` is indexed
// by the size of `inner`.
void DrawList::band(const std::vector<glm::vec2>& inner, const std::vector<glm::vec2>& outer,
                    const std::uint8_t* in, const std::uint8_t* out) {
    const glm::vec2 uv = font_.solidUv();
    const std::size_t n = inner.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        vertex(inner[i], uv, in);
        vertex(outer[i], uv, out);
        vertex(outer[j], uv, out);
        vertex(inner[i], uv, in);
        vertex(outer[j], uv, out);
        vertex(inner[j], uv, in);
    }
}

// ---- filled shapes with soft edges ---------------------------------------------------------------

void DrawList::convex(const std::vector<glm::vec2>& points, glm::vec4 colour) {
    if (points.size() < 3 || colour.a <= 0.0f) return;
    std::uint8_t solid[4], clear[4];
    toBytes(colour, solid);
    // Keeps the colour and drops only the alpha, so the fringe fades out without shifting towards
    // black.
    toBytes({colour.r, colour.g, colour.b, 0.0f}, clear);
    // These three buffers are overwritten here, so a caller's `points` must not be one of them;
    // rect builds its own in the fourth.
    auto& normals = scratch_[0];
    auto& inner = scratch_[1];
    auto& outer = scratch_[2];
    startRun(false);
    outwardNormals(points, normals);
    inner.clear();
    outer.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The fringe straddles the true edge: with an edge at x = 100 the fill is solid up to 99.5
        // and gone at 100.5.
        inner.push_back(points[i] - normals[i] * (kFringe * 0.5f));
        outer.push_back(points[i] + normals[i] * (kFringe * 0.5f));
    }
    const glm::vec2 uv = font_.solidUv();
    // A fan from the first point, which covers the shape correctly only if it is convex.
    for (std::size_t i = 1; i + 1 < inner.size(); ++i) {
        vertex(inner[0], uv, solid);
        vertex(inner[i], uv, solid);
        vertex(inner[i + 1], uv, solid);
    }
    band(inner, outer, solid, clear);
}

void DrawList::rect(glm::vec2 min, glm::vec2 max, glm::vec4 colour, float rounding) {
    if (max.x <= min.x || max.y <= min.y) return;
    // At most half the shorter side, so opposite corners cannot overlap: a 100 by 20 rect asked
    // for 56 gets 10 and becomes a pill.
    rounding = std::min({rounding, (max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f});
    auto& points = scratch_[3];
    points.clear();
    if (rounding < 0.5f) {
        points.assign({min, {max.x, min.y}, max, {min.x, max.y}});
    } else {
        // Larger corners get more points, within limits: a rounding of 14 gives 8 per corner. The
        // four quarter arcs follow one another round the outline, each ending where a straight
        // side begins.
        const int perCorner = std::clamp(static_cast<int>(rounding * 0.6f), 3, 12);
        arc(points, {min.x + rounding, min.y + rounding}, rounding, kPi, kPi / 2, perCorner, false);
        arc(points, {max.x - rounding, min.y + rounding}, rounding, kPi * 1.5f, kPi / 2, perCorner, false);
        arc(points, {max.x - rounding, max.y - rounding}, rounding, 0.0f, kPi / 2, perCorner, false);
        arc(points, {min.x + rounding, max.y - rounding}, rounding, kPi / 2, kPi / 2, perCorner, false);
    }
    convex(points, colour);
}

void DrawList::circle(glm::vec2 centre, float radius, glm::vec4 colour, int segments) {
    if (radius <= 0.0f) return;
    std::vector<glm::vec2> points;
    // At least three points, since convex draws nothing with fewer.
    arc(points, centre, radius, 0.0f, 2 * kPi, std::max(segments, 3), true);
    convex(points, colour);
}

void DrawList::triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec4 colour) {
    convex({a, b, c}, colour);
}

void DrawList::line(glm::vec2 a, glm::vec2 b, glm::vec4 colour, float thickness) {
    const glm::vec2 d = b - a;
    const float len = glm::length(d);
    // A line without length has no direction, and dividing by `len` below would fail.
    if (len < 1e-6f) return;
    const glm::vec2 side = glm::vec2{-d.y, d.x} / len * (thickness * 0.5f);
    convex({a + side, b + side, b - side, a - side}, colour);
}

// ---- outlines ------------------------------------------------------------------------------------

void DrawList::ring(glm::vec2 centre, float radius, glm::vec4 colour, int segments, float thickness) {
    if (radius <= 0.0f || colour.a <= 0.0f) return;
    std::uint8_t solid[4], clear[4];
    toBytes(colour, solid);
    toBytes({colour.r, colour.g, colour.b, 0.0f}, clear);
    startRun(false);
    segments = std::max(segments, 3);
    const float half = std::max(thickness, kFringe) * 0.5f;
    // Four circles with equal point counts and start angles, as band requires. Radius 20 and
    // thickness 4 give 17.5, 18.5, 21.5 and 22.5: solid between the middle two, fading out on both
    // sides.
    std::vector<glm::vec2> rings[4];
    const float radii[4] = {radius - half - kFringe * 0.5f, radius - half + kFringe * 0.5f,
                            radius + half - kFringe * 0.5f, radius + half + kFringe * 0.5f};
    for (int i = 0; i < 4; ++i)
        arc(rings[i], centre, std::max(radii[i], 0.0f), 0.0f, 2 * kPi, segments, true);
    band(rings[1], rings[0], solid, clear);
    band(rings[1], rings[2], solid, solid);
    band(rings[2], rings[3], solid, clear);
}

// The border lies inside the rect. The upright strips stop `t` short of the top and bottom ones,
// so a translucent colour is not laid twice over the corners; if no height is left between them,
// rect drops them.
void DrawList::rectOutline(glm::vec2 min, glm::vec2 max, glm::vec4 colour, float thickness) {
    const float t = thickness;
    rect(min, {max.x, min.y + t}, colour);
    rect({min.x, max.y - t}, max, colour);
    rect({min.x, min.y + t}, {min.x + t, max.y - t}, colour);
    rect({max.x - t, min.y + t}, {max.x, max.y - t}, colour);
}

// ---- text ----------------------------------------------------------------------------------------

void DrawList::text(glm::vec2 topLeft, float pixels, glm::vec4 colour, std::string_view text, float wrap) {
    if (text.empty() || colour.a <= 0.0f || pixels <= 0.0f) return;
    // Records only text that passed the checks above, as the whole string before wrapping.
    if (shownTexts) shownTexts->emplace_back(text);
    std::uint8_t rgba[4];
    toBytes(colour, rgba);
    startRun(true);
    const std::vector<Font::Line> lines = font_.layout(text, pixels, wrap);
    float widest = 0.0f;
    for (const Font::Line& line : lines) widest = std::max(widest, line.width);
    float y = topLeft.y;
    for (const Font::Line& line : lines) {
        // A wrapped label's lines are centred on its widest, as a label's one line is on its rect.
        const float x = topLeft.x + (widest - line.width) * 0.5f;
        for (const Font::Placed& g : line.glyphs) {
            // Glyphs without an area, such as a space may be, add no vertices; their place in the
            // line is already in the other glyphs' positions.
            if (g.max.x <= g.min.x || g.max.y <= g.min.y) continue;
            const glm::vec2 a{x + g.min.x, y + g.min.y}, b{x + g.max.x, y + g.max.y};
            vertex(a, g.uvMin, rgba);
            vertex({b.x, a.y}, {g.uvMax.x, g.uvMin.y}, rgba);
            vertex(b, g.uvMax, rgba);
            vertex(a, g.uvMin, rgba);
            vertex(b, g.uvMax, rgba);
            vertex({a.x, b.y}, {g.uvMin.x, g.uvMax.y}, rgba);
        }
        y += font_.lineHeight(pixels);
    }
}

} // namespace player
