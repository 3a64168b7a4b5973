/*
 * Keeps a copy of the GL state set through it, so that a request matching the copy returns without
 * a GL call or a count. The copy holds only while switches within a frame come through here: a
 * direct glUseProgram or glBindVertexArray would leave it stale, and a later request could be
 * wrongly skipped.
 */
#include "app/player/render/gl_state.h"

namespace player {

// The unknown values match no request, so the first use of each setting reaches GL, even binding
// framebuffer 0 or turning a switch off.
void GlState::beginFrame() {
    *this = GlState{};
}

// Only records and counts the switch; on true the caller must make the GL call itself.
bool GlState::change(Switch& current, bool on) {
    const Switch wanted = on ? Switch::On : Switch::Off;
    if (current == wanted) return false;
    current = wanted;
    ++stats_.stateChanges;
    return true;
}

void GlState::program(GLuint program) {
    if (program_ == program) return;
    program_ = program;
    ++stats_.stateChanges;
    glUseProgram(program);
}

void GlState::vertexArray(GLuint array) {
    if (array_ == array) return;
    array_ = array;
    ++stats_.stateChanges;
    glBindVertexArray(array);
}

void GlState::texture(int unit, GLuint texture) {
    // `unit` must be 0 to 3, the size of textures_. A texture already bound returns before the
    // unit is activated, so callers can't rely on `unit` being the active one afterwards.
    GLuint& bound = textures_[unit];
    if (bound == texture) return;
    bound = texture;
    ++stats_.stateChanges;
    if (activeUnit_ != unit) {
        activeUnit_ = unit;
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    }
    glBindTexture(GL_TEXTURE_2D, texture);
}

void GlState::framebuffer(GLuint framebuffer) {
    if (framebuffer_ == framebuffer) return;
    framebuffer_ = framebuffer;
    ++stats_.stateChanges;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void GlState::depthTest(bool on) {
    if (change(depthTest_, on)) on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
}

void GlState::depthWrite(bool on) {
    if (change(depthWrite_, on)) glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GlState::colourWrite(bool on) {
    if (change(colourWrite_, on)) {
        const GLboolean v = on ? GL_TRUE : GL_FALSE;
        glColorMask(v, v, v, v);
    }
}

void GlState::cull(GLenum face, GLenum front) {
    if (change(cullOn_, face != 0)) face != 0 ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    // With culling off, face and winding stay as they were. A frame's first cull(GL_BACK) counts
    // three changes; cull(0) and cull(GL_BACK) after it count one each.
    if (face == 0) return;
    if (cullFace_ != face) {
        cullFace_ = face;
        ++stats_.stateChanges;
        glCullFace(face);
    }
    if (frontFace_ != front) {
        frontFace_ = front;
        ++stats_.stateChanges;
        glFrontFace(front);
    }
}

void GlState::blend(bool on) {
    if (change(blend_, on)) on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
}

void GlState::blendFunction(GLenum source, GLenum destination, GLenum sourceAlpha, GLenum destinationAlpha) {
    // The four factors go to GL together, so one that differs resends them all as a single change.
    const GLenum wanted[4] = {source, destination, sourceAlpha, destinationAlpha};
    bool same = true;
    for (int i = 0; i < 4; ++i) same = same && blendFunction_[i] == wanted[i];
    if (same) return;
    for (int i = 0; i < 4; ++i) blendFunction_[i] = wanted[i];
    ++stats_.stateChanges;
    glBlendFuncSeparate(source, destination, sourceAlpha, destinationAlpha);
}

void GlState::polygonOffset(bool on) {
    if (change(polygonOffset_, on)) on ? glEnable(GL_POLYGON_OFFSET_FILL) : glDisable(GL_POLYGON_OFFSET_FILL);
}

} // namespace player
