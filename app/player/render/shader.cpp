#include "app/player/render/shader.h"

namespace player {
namespace {

GLuint compile(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    const char* parts[] = {kShaderHeader, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    return shader;
}

// The stage's compiler message when it did not compile, else empty.
std::string compileFailure(GLuint shader, const char* stage) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return {};
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    return std::string(stage) + " shader: " + log;
}

} // namespace

// Only the link's status is asked for: each question waits for the driver (in a browser, for its
// GPU process) to finish all work before it, so the stages are asked about only when the link fails.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = compileFailure(vs, "vertex");
        if (error.empty()) error = compileFailure(fs, "fragment");
        if (error.empty()) {
            char log[1024] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            error = std::string("shader program: ") + log;
        }
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (ok) return program;
    glDeleteProgram(program);
    return 0;
}

} // namespace player
