#pragma once
// The OpenGL entry points the renderer uses: the core profile only, and of that only what OpenGL ES
// 3.0 / WebGL 2 also has (vertex arrays, buffers, GLSL 3.30 / 3.00 es shaders, no fixed function).
// A browser build includes <GLES3/gl3.h> here instead and sets kShaderHeader accordingly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

namespace desktop {

// Put in front of every shader source: the version line and default precision.
inline constexpr const char* kShaderHeader = "#version 330 core\n";

} // namespace desktop
