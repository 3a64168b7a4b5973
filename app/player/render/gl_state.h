#pragma once
// The GL state that the renderers switch while they draw a frame (program, vertex array, texture
// units, framebuffer, depth test and writes, colour writes, face culling, blending, polygon offset),
// set through one place that leaves out a switch to what is already set, and the frame's figures:
// draw calls, triangles and state changes (for --stats and the page's window.studentday). Each
// renderer owns its GL objects; this only switches between them. Buffers, uniforms and the
// viewport stay plain GL calls.
#include "app/player/render/gl.h"

namespace player {

// What one drawn frame asked of GL.
struct FrameStats {
    int drawCalls = 0;
    long long triangles = 0;
    int stateChanges = 0;
};

class GlState {
public:
    // A new frame: its figures start from nothing and everything set is forgotten, since a
    // platform's own drawing (the desktop's inspector) may have changed it since the last.
    void beginFrame();
    const FrameStats& stats() const { return stats_; }

    void program(GLuint program);
    void vertexArray(GLuint array);
    void texture(int unit, GLuint texture); // a 2D texture
    void framebuffer(GLuint framebuffer);
    void depthTest(bool on);
    void depthWrite(bool on);
    void colourWrite(bool on);
    // `face`: GL_BACK or GL_FRONT left out, or 0 for none; `front` the winding that faces forward.
    void cull(GLenum face, GLenum front = GL_CCW);
    void blend(bool on);
    void blendFunction(GLenum source, GLenum destination, GLenum sourceAlpha, GLenum destinationAlpha);
    void polygonOffset(bool on);

    // Counts a draw call of `triangles` triangles (all its instances').
    void drew(long long triangles) {
        ++stats_.drawCalls;
        stats_.triangles += triangles;
    }

private:
    static constexpr GLuint kUnknown = 0xFFFFFFFFu;
    enum class Switch : signed char { Unknown = -1, Off = 0, On = 1 };
    bool change(Switch& current, bool on);

    FrameStats stats_;
    GLuint program_ = kUnknown, array_ = kUnknown, framebuffer_ = kUnknown;
    GLuint textures_[4] = {kUnknown, kUnknown, kUnknown, kUnknown};
    int activeUnit_ = -1;
    Switch depthTest_ = Switch::Unknown, depthWrite_ = Switch::Unknown, colourWrite_ = Switch::Unknown,
           cullOn_ = Switch::Unknown, blend_ = Switch::Unknown, polygonOffset_ = Switch::Unknown;
    GLenum cullFace_ = kUnknown, frontFace_ = kUnknown;
    GLenum blendFunction_[4] = {kUnknown, kUnknown, kUnknown, kUnknown};
};

} // namespace player
