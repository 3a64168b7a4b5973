#include "app/player/ui/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/player/render/shader.h"
#include "app/player/ui/draw_list.h"
#include "app/player/ui/font.h"

namespace player {
namespace {

// Pixels from the top left become clip coordinates: on a 1280x720 screen (0, 0) lands at (-1, 1)
// and (1280, 720) at (1, -1).
const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kGlyphFragment = R"(
precision mediump float;
uniform sampler2D uAtlas;
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() {
    fragColour = vec4(vColour.rgb, vColour.a * texture(uAtlas, vUv).r);
}
)";

// Filled shapes point at the atlas's solid texel, which reads 1: their colour is the vertices'.
const char* kShapeFragment = R"(
precision mediump float;
in vec4 vColour;
out vec4 fragColour;
void main() {
    fragColour = vColour;
}
)";

// A run of shapes is drawn with the shapes' program when it fills at least this many pixels: below
// that, the two more draw calls it takes cost more than the atlas reads it saves. The most such
// runs a frame keeps within a phone's budget of draw calls.
constexpr float kOwnProgramPixels = 20000.0f;
constexpr std::size_t kMostOwnPrograms = 6;

} // namespace

UiRenderer::~UiRenderer() {
    if (texture_) glDeleteTextures(1, &texture_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    for (const Program& p : {glyphs_, shapes_})
        if (p.program) glDeleteProgram(p.program);
}

bool UiRenderer::init(const Font& font, std::string& error) {
    if (!font.loaded()) {
        error = "the UI has no font";
        return false;
    }
    for (Program* p : {&glyphs_, &shapes_}) {
        p->program = buildProgram(kVertex, p == &glyphs_ ? kGlyphFragment : kShapeFragment, error);
        if (!p->program) return false;
        p->screen = glGetUniformLocation(p->program, "uScreen");
    }
    uAtlas_ = glGetUniformLocation(glyphs_.program, "uAtlas");

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth(), font.atlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.atlas().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, rgba)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (glGetError() != GL_NO_ERROR) {
        error = "the UI renderer's texture or buffers could not be made";
        return false;
    }
    return true;
}

void UiRenderer::draw(const DrawList& list, int width, int height, GlState& gl) {
    const auto& vertices = list.vertices();
    if (vertices.empty() || width <= 0 || height <= 0) return;
    glViewport(0, 0, width, height);
    gl.depthTest(false);
    gl.cull(0);
    gl.blend(true);
    gl.blendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.texture(0, texture_);
    gl.vertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = vertices.size() * sizeof(UiVertex);
    if (bytes > capacity_) {
        capacity_ = std::max<std::size_t>(bytes * 2, 1 << 16);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    for (const Program* p : {&shapes_, &glyphs_}) {
        gl.program(p->program);
        glUniform2f(p->screen, static_cast<float>(width), static_cast<float>(height));
    }
    glUniform1i(uAtlas_, 0); // the glyphs' program is the one in use
    // In order, since what is drawn later lies over it: the large runs of shapes with their own
    // program, the rest with the glyphs' (the solid texel reads 1, so a shape looks the same).
    std::size_t from = 0;
    const auto drawUpTo = [&](std::size_t end, const Program& p) {
        if (end <= from) return;
        gl.program(p.program);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(from), static_cast<GLsizei>(end - from));
        gl.drew(static_cast<long long>((end - from) / 3));
        from = end;
    };
    chooseShapeRuns(list);
    for (const UiRun* run : ownProgram_) {
        drawUpTo(run->first, glyphs_);
        drawUpTo(run->first + run->count, shapes_);
    }
    drawUpTo(vertices.size(), glyphs_);
    // What the platform draws after (the desktop's inspector) starts from GL's defaults.
    gl.vertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.texture(0, 0);
    gl.program(0);
    gl.blend(false);
}

void UiRenderer::chooseShapeRuns(const DrawList& list) {
    const auto& v = list.vertices();
    big_.clear();
    for (const UiRun& run : list.runs()) {
        if (run.glyphs) continue;
        float pixels = 0.0f;
        for (std::size_t i = run.first; i + 2 < run.first + run.count; i += 3) {
            const glm::vec2 a{v[i].x, v[i].y}, b{v[i + 1].x, v[i + 1].y}, c{v[i + 2].x, v[i + 2].y};
            const glm::vec2 ab = b - a, ac = c - a;
            pixels += 0.5f * std::abs(ab.x * ac.y - ab.y * ac.x);
        }
        if (pixels >= kOwnProgramPixels) big_.push_back({pixels, &run});
    }
    if (big_.size() > kMostOwnPrograms) {
        std::nth_element(big_.begin(), big_.begin() + kMostOwnPrograms, big_.end(),
                         [](const Sized& a, const Sized& b) { return a.pixels > b.pixels; });
        big_.resize(kMostOwnPrograms);
    }
    ownProgram_.clear();
    for (const Sized& s : big_) ownProgram_.push_back(s.run);
    std::sort(ownProgram_.begin(), ownProgram_.end(),
              [](const UiRun* a, const UiRun* b) { return a->first < b->first; });
}

} // namespace player
