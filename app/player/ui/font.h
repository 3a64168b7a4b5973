#pragma once
// The game's font: a TrueType file (DejaVu Sans, in assets/fonts/) baked once with stb_truetype into
// a one-channel atlas of Latin, punctuation and the replacement character, and the layout of texts
// in it (lines broken at '\n' and, given a width, between words). It only measures and places
// glyphs; drawing them is the draw list's and the UI renderer's work. No GL here.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace player {

class Font {
public:
    // The atlas holds glyphs of this height in pixels; texts of other sizes scale them.
    static constexpr float kBakedPixels = 48.0f;

    // Reads and bakes the font; false with the reason in `error`.
    bool load(const std::filesystem::path& file, std::string& error);
    bool loaded() const { return !atlas_.empty(); }

    // One glyph placed on a line, in pixels of a text of `pixels` height, from the line's top left.
    struct Placed {
        glm::vec2 min, max;     // the quad
        glm::vec2 uvMin, uvMax; // in the atlas
    };
    struct Line {
        float width = 0.0f;
        std::vector<Placed> glyphs;
    };
    // `text` is valid UTF-8; `wrap` > 0 breaks lines so that none is wider, where a space allows.
    std::vector<Line> layout(std::string_view text, float pixels, float wrap) const;
    // Width of the widest line and height of all lines.
    glm::vec2 measure(std::string_view text, float pixels, float wrap) const;
    float lineHeight(float pixels) const { return pixels; }

    // The atlas: one byte of coverage per pixel, rows from the top.
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }
    int atlasWidth() const { return kAtlasSize; }
    int atlasHeight() const { return kAtlasSize; }
    // An always-covered texel, for shapes drawn with the same texture as the glyphs.
    glm::vec2 solidUv() const { return glm::vec2{2.0f} / static_cast<float>(kAtlasSize); }

private:
    static constexpr int kAtlasSize = 1024;
    struct Glyph {
        char32_t code = 0;
        glm::vec2 offset{0.0f}, offsetEnd{0.0f}; // quad corners from the pen on the baseline
        glm::vec2 uvMin{0.0f}, uvMax{0.0f};
        float advance = 0.0f;
    };
    const Glyph* find(char32_t code) const;

    std::vector<Glyph> glyphs_; // sorted by code
    std::vector<std::uint8_t> atlas_;
    float ascent_ = 0.0f; // baked pixels from a line's top to its baseline
};

} // namespace player
