#pragma once
// Compiling and linking a GLSL program from its two stages (kShaderHeader goes in front of each).
#include <string>

#include "app/desktop/render/gl.h"

namespace desktop {

// The linked program, or 0 with the compiler's or linker's message in `error`.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

} // namespace desktop
