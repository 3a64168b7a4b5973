#pragma once
// The 2D batcher's drawing: the font atlas as a texture and two GLSL programs that draw a draw
// list's triangles in order over the 3D view, blended, without depth. One reads the atlas (glyphs,
// and small shapes between them); the other leaves the atlas out, for the large runs of shapes.
#include <string>
#include <vector>

#include "app/player/render/gl.h"
#include "app/player/render/gl_state.h"

namespace player {

class DrawList;
class Font;
struct UiRun;

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Compiles the program and uploads the font's atlas; false (with the reason) when GL refuses.
    bool init(const Font& font, std::string& error);
    void draw(const DrawList& list, int width, int height, GlState& gl);

private:
    // Fills ownProgram_: the runs of shapes large enough for a draw of their own, in order.
    void chooseShapeRuns(const DrawList& list);

    struct Program {
        GLuint program = 0;
        GLint screen = -1;
    };
    Program glyphs_, shapes_;
    GLuint vao_ = 0, vbo_ = 0, texture_ = 0;
    GLint uAtlas_ = -1;
    struct Sized {
        float pixels;
        const UiRun* run;
    };
    std::vector<Sized> big_;
    std::vector<const UiRun*> ownProgram_;
    std::size_t capacity_ = 0;
};

} // namespace player
