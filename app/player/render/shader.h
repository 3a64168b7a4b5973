#pragma once
// Compiling and linking a GLSL program from its two stages (kShaderHeader goes in front of each).
#include <string>

#include "app/player/render/gl.h"

namespace player {

// The linked program, or 0 with the compiler's or linker's message in `error`.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

} // namespace player
