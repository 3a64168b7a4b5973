#pragma once
// The OpenGL entry points the renderer uses, and the one place that picks them per platform: the
// desktop's core profile or the browser's OpenGL ES 3.0 (WebGL 2). Either way the renderer keeps to
// what ES 3.0 has (vertex arrays, buffers, instancing, GLSL 3.30 / 3.00 es, no fixed function).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif

namespace player {

// Put in front of every shader source: the version line and the default precision, so that one
// GLSL source serves both.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kShaderHeader = "#version 300 es\nprecision highp float;\n";
#else
inline constexpr const char* kShaderHeader = "#version 330 core\n";
#endif

} // namespace player
