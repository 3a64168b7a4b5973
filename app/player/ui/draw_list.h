#pragma once
// The 2D batcher's geometry: a list of coloured triangles in screen pixels (y down) that the UI
// renderer draws in order, and the runs they fall into: filled shapes, which get a one-pixel soft
// edge so that they look smooth without multisampling, and texts, whose glyphs come from the
// font's atlas. It owns no GL object, so the UI code that fills it runs (and is tested) without a
// window.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace player {

class Font;

struct UiVertex {
    float x, y, u, v;
    std::uint8_t rgba[4];
};

// Vertices [first, first + count) of the list: glyphs, which read the font's atlas, or filled
// shapes, which do not (a software renderer spends much of a UI pixel's time on the atlas).
struct UiRun {
    std::size_t first, count;
    bool glyphs;
};

class DrawList {
public:
    explicit DrawList(const Font& font) : font_(font) {}

    void clear() {
        vertices_.clear();
        runs_.clear();
    }
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<UiRun>& runs() const { return runs_; }
    const Font& font() const { return font_; }
    // When set, every text drawn is added to it too (what a test reads off the screen).
    std::vector<std::string>* shownTexts = nullptr;

    // Corners rounded by `rounding` pixels.
    void rect(glm::vec2 min, glm::vec2 max, glm::vec4 colour, float rounding = 0.0f);
    void rectOutline(glm::vec2 min, glm::vec2 max, glm::vec4 colour, float thickness);
    void circle(glm::vec2 centre, float radius, glm::vec4 colour, int segments);
    void ring(glm::vec2 centre, float radius, glm::vec4 colour, int segments, float thickness);
    void triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec4 colour);
    void line(glm::vec2 a, glm::vec2 b, glm::vec4 colour, float thickness);
    // Any convex outline, wound either way.
    void convex(const std::vector<glm::vec2>& points, glm::vec4 colour);
    // Lines from `topLeft`, each centred on the widest; `wrap` > 0 breaks them at that width.
    void text(glm::vec2 topLeft, float pixels, glm::vec4 colour, std::string_view text, float wrap = 0.0f);

private:
    // The vertices that follow are glyphs or filled shapes.
    void startRun(bool glyphs);
    void vertex(glm::vec2 p, glm::vec2 uv, const std::uint8_t* rgba);
    void band(const std::vector<glm::vec2>& inner, const std::vector<glm::vec2>& outer,
              const std::uint8_t* in, const std::uint8_t* out);

    const Font& font_;
    std::vector<UiVertex> vertices_;
    std::vector<UiRun> runs_;
    std::vector<glm::vec2> scratch_[4];
};

} // namespace player
