#pragma once
// The 2D batcher's drawing: the font atlas as a texture and one GLSL program that draws a draw
// list's triangles over the 3D view in a single call, blended, without depth.
#include <string>

#include "app/player/render/gl.h"
#include "app/player/render/gl_state.h"

namespace player {

class DrawList;
class Font;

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
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, texture_ = 0;
    GLint uScreen_ = -1, uAtlas_ = -1;
    std::size_t capacity_ = 0;
};

} // namespace player
