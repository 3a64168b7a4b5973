// The game's font. Sections: baking the atlas, reading UTF-8, laying out lines.
#include "app/player/ui/font.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace player {
namespace {

// Latin with its supplements, general punctuation (dashes, quotes, the ellipsis), the replacement
// character shown for anything else. The shipped font holds these alone (tools/make_font.py).
struct Range {
    // Both ends are included, so a range holds last - first + 1 characters.
    char32_t first, last;
};
// U+FFFD has to stay in this table: find() falls back on it, and without it layout() would drop
// unknown characters instead of showing a mark.
constexpr Range kRanges[] = {{0x20, 0x17F}, {0x2010, 0x2027}, {0x20AC, 0x20AC}, {0xFFFD, 0xFFFD}};
constexpr int kReservedRows = 4; // the top rows hold the solid texel, not glyphs

// The next code point of valid UTF-8 at `at`, advancing it; U+FFFD for a byte that starts none.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    // Through unsigned char, because a signed char would be sign-extended and fail the shift tests
    // on the lead byte. The caller guarantees at < text.size().
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const int extra = lead < 0x80           ? 0
                      : (lead >> 5) == 0x6  ? 1
                      : (lead >> 4) == 0xE  ? 2
                      : (lead >> 3) == 0x1E ? 3
                                            : -1;
    if (extra == 0) {
        ++at;
        return lead;
    }
    // A sequence cut off by the end of the text costs one byte only, so reading goes on at the
    // byte after the lead.
    if (extra < 0 || at + static_cast<std::size_t>(extra) >= text.size()) {
        ++at;
        return 0xFFFD;
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further bytes. E2
    // 82 AC gives 0x2, then 0x82, then 0x20AC.
    char32_t code = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const unsigned char c = byte(at + static_cast<std::size_t>(i));
        // The byte that broke the sequence is not consumed; the next call reads it as a lead of
        // its own.
        if ((c & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        code = (code << 6) | (c & 0x3F);
    }
    at += static_cast<std::size_t>(extra) + 1;
    return code;
}

} // namespace

// ---- baking the atlas ----------------------------------------------------------------------------

bool Font::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the font " + file.string();
        return false;
    }
    const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    // stb keeps a pointer into `data` here, so `data` must live until the last use of `info`, the
    // metrics below.
    stbtt_fontinfo info;
    if (data.size() < 12 ||
        !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        error = "the font " + file.string() + " is not a TrueType font";
        return false;
    }
    // Baking works on locals, and the members are replaced only after the last check, so a failed
    // load leaves the font as it was.
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, atlas.data() + kReservedRows * kAtlasSize, kAtlasSize,
                         kAtlasSize - kReservedRows, kAtlasSize, 1, nullptr)) {
        error = "the font atlas could not be made";
        return false;
    }
    std::vector<Glyph> glyphs;
    bool packed = true;
    for (const Range& r : kRanges) {
        std::vector<stbtt_packedchar> chars(r.last - r.first + 1);
        // Once a range fails, the later ones are skipped and their zeroed entries are thrown away
        // with the rest. The error waits until after stbtt_PackEnd, which frees the packer's
        // memory.
        packed = packed && stbtt_PackFontRange(&pack, data.data(), 0, kBakedPixels, static_cast<int>(r.first),
                                               static_cast<int>(chars.size()), chars.data());
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const stbtt_packedchar& c = chars[i];
            const float size = static_cast<float>(kAtlasSize);
            Glyph g;
            g.code = r.first + static_cast<char32_t>(i);
            g.offset = {c.xoff, c.yoff};
            g.offsetEnd = {c.xoff2, c.yoff2};
            // The packer counts rows from below the reserved ones, so they are added back: its row
            // 1 is row 5 of the atlas.
            g.uvMin = glm::vec2{c.x0, c.y0 + kReservedRows} / size;
            g.uvMax = glm::vec2{c.x1, c.y1 + kReservedRows} / size;
            g.advance = c.xadvance;
            glyphs.push_back(g);
        }
    }
    stbtt_PackEnd(&pack);
    if (!packed) {
        error = "the font " + file.string() + " does not fit its atlas";
        return false;
    }
    // The solid texel: a 2x2 block whose centre is solidUv().
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 2; ++x) atlas[static_cast<std::size_t>(y * kAtlasSize + x)] = 255;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // This scale makes ascent to descent span kBakedPixels; the font's line gap is not used.
    ascent_ = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, kBakedPixels);
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.code < b.code; });
    glyphs_ = std::move(glyphs);
    atlas_ = std::move(atlas);
    return true;
}

// The pointer is into glyphs_, so it holds until the next load. The fallback recurses once at
// most.
const Font::Glyph* Font::find(char32_t code) const {
    const auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), code,
                                     [](const Glyph& g, char32_t c) { return g.code < c; });
    if (it != glyphs_.end() && it->code == code) return &*it;
    return code == 0xFFFD ? nullptr : find(0xFFFD);
}

// ---- laying out lines ----------------------------------------------------------------------------

std::vector<Font::Line> Font::layout(std::string_view text, float pixels, float wrap) const {
    // There is at least one line even for empty text, so lines.back() is valid throughout and
    // measure() gives such text one line's height.
    std::vector<Line> lines(1);
    if (!loaded()) return lines;
    const float k = pixels / kBakedPixels;
    float x = 0.0f;
    // The last space on the current line: where it is in the line's glyphs and where the pen was
    // after it. A line that runs past the wrap width is broken there.
    std::size_t spaceAt = 0;
    float beforeSpace = 0.0f;
    // Negative means that the current line has no space to break at.
    float afterSpace = -1.0f;
    std::size_t at = 0;
    while (at < text.size()) {
        const char32_t code = nextCodePoint(text, at);
        if (code == '\n') {
            lines.back().width = x;
            lines.emplace_back();
            x = 0.0f;
            afterSpace = -1.0f;
            continue;
        }
        const Glyph* g = find(code);
        if (!g) continue;
        const float advance = g->advance * k;
        // A space never starts a new line; it may hang past the width. The check for glyphs lets
        // one wider than `wrap` stand alone instead of adding empty lines forever.
        if (wrap > 0.0f && code != ' ' && x + advance > wrap && !lines.back().glyphs.empty()) {
            Line next;
            if (afterSpace >= 0.0f) {
                // The word in progress moves down; the space before it goes.
                Line& line = lines.back();
                // With letters 10 wide, a space of 5 and a wrap of 50, "ab cdef" breaks at the e
                // (45 + 10 > 50): c and d move left by 25 to 0 and 10, the first line keeps width
                // 20, and e lands at 20.
                for (std::size_t i = spaceAt + 1; i < line.glyphs.size(); ++i) {
                    Placed p = line.glyphs[i];
                    p.min.x -= afterSpace;
                    p.max.x -= afterSpace;
                    next.glyphs.push_back(p);
                }
                line.glyphs.resize(spaceAt);
                line.width = beforeSpace;
                x -= afterSpace;
            } else {
                // With no space on the line the word itself is split, and this glyph opens the
                // next line.
                lines.back().width = x;
                x = 0.0f;
            }
            // The push may reallocate `lines`, so references to the old line end here and the line
            // is fetched again below.
            lines.push_back(std::move(next));
            afterSpace = -1.0f;
        }
        Line& line = lines.back();
        // Glyph offsets count from the baseline, which lies ascent_ * k below the line's top. Each
        // line has its own origin, so y does not grow from line to line.
        const glm::vec2 pen{x, ascent_ * k};
        line.glyphs.push_back({pen + g->offset * k, pen + g->offsetEnd * k, g->uvMin, g->uvMax});
        x += advance;
        if (code == ' ') {
            spaceAt = line.glyphs.size() - 1;
            beforeSpace = x - advance;
            afterSpace = x;
        }
    }
    lines.back().width = x;
    return lines;
}

// Pass the same size and wrap as for drawing, or the lines may break elsewhere and the extent will
// not match.
glm::vec2 Font::measure(std::string_view text, float pixels, float wrap) const {
    const auto lines = layout(text, pixels, wrap);
    float width = 0.0f;
    for (const Line& l : lines) width = std::max(width, l.width);
    return {width, lineHeight(pixels) * static_cast<float>(lines.size())};
}

} // namespace player
