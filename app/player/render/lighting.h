#pragma once
// The town's light: a sun that casts shadows, a sky whose colours give the ambient light, the
// distance fog and the sky drawn behind everything. One GLSL chunk (kLightingGlsl) lights every
// surface the same way, whichever renderer draws it; Lighting::apply sets its uniforms.
// The sun's shadow map is a depth texture drawn from the sun over the part of the town in view.
#include <cstdint>
#include <string>
#include <vector>

#include "app/player/render/gl.h"
#include "app/player/render/gl_state.h"
#include "app/player/render/view.h"
#include "engine/core/math.h"

namespace player {

// The colours and the sun of a fine day.
struct Daylight {
    engine::Vec3 toSun = glm::normalize(engine::Vec3{0.45f, 0.8f, -0.55f});
    engine::Vec3 sunColour{1.0f, 0.93f, 0.8f};
    engine::Vec3 zenith{0.30f, 0.52f, 0.86f};
    engine::Vec3 horizon{0.78f, 0.86f, 0.93f};
    engine::Vec3 ground{0.46f, 0.42f, 0.36f}; // light thrown back up by the ground
    float fogDensity = 0.012f;                // per metre
    float fogStart = 25.0f;                   // metres before the fog begins
};

// Uniforms and functions for a shader, put after kShaderHeader. The vertex stage calls
// `litVertex(world, normal, albedo)`, which fills the varyings (or `fogAt(world)` for the fog
// alone, 0..1); the fragment stage (litFragment) calls `litColour()` for the lit, shadowed and fogged colour.
extern const char* const kLightingVertexGlsl;
// The fragment stage of a lit surface: the chunk, then the lit colour at the vertex's alpha (`vAlpha`,
// set by the vertex stage). Unshadowed, it skips the map: the sampler costs a software renderer
// most of a pixel's time, so what lies outside the map or is see-through goes without. Shadowed, it
// is for opaque surfaces only, and writes an alpha of 1.
std::string litFragment(bool shadowed);

// The sun's depth map over the part of the town the camera sees.
class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    bool init(int size);
    // Aims the sun's view at what `camera` looks at; returns the light's view-projection.
    const engine::Mat4& aim(const CameraView& camera, const Daylight& light);
    // Binds the map for drawing depth into it (and clears it); end() returns to the screen.
    void begin(GlState& gl);
    void end(GlState& gl, int screenWidth, int screenHeight);

    // After aim(): takes the camera's view volume as the sun sees it, so that castsIntoView() can
    // leave out what casts no shadow on anything in view (behind the camera, off to its sides).
    void frameView(const engine::Mat4& cameraViewProj);
    // Whether a solid of this bounding sphere may shade something in view, inside the map.
    bool castsIntoView(const engine::Vec3& centre, float radius) const;

    GLuint texture() const { return texture_; }
    int size() const { return size_; }
    const engine::Mat4& lightViewProj() const { return viewProj_; }

private:
    GLuint texture_ = 0, framebuffer_ = 0;
    int size_ = 0;
    engine::Mat4 viewProj_{1.0f};
    // The camera's view volume in the sun's clip space: its bounds across the sun's view (inside the
    // map) and how far from the sun its farthest point lies.
    glm::vec2 viewMin_{-1.0f}, viewMax_{1.0f};
    float viewFarthest_ = 1.0f;
};

// Where a program's lighting uniforms are; apply() sets them for a frame.
class LightingUniforms {
public:
    void locate(GLuint program);
    // The shadow map goes on texture unit `unit`.
    void apply(const Daylight& light, const ShadowMap& shadows, const engine::Vec3& camera, int unit,
               GlState& gl) const;

private:
    GLint toSun_ = -1, sunColour_ = -1, zenith_ = -1, horizon_ = -1, ground_ = -1, fogDensity_ = -1,
          fogStart_ = -1, camera_ = -1, shadowMap_ = -1, shadowMatrix_ = -1;
};

// The sky behind everything: a gradient from the horizon to the zenith with the sun's glow, drawn
// before the world over a screen cleared to the horizon's colour, where it shows more than that.
class SkyRenderer {
public:
    SkyRenderer() = default;
    ~SkyRenderer();
    SkyRenderer(const SkyRenderer&) = delete;
    SkyRenderer& operator=(const SkyRenderer&) = delete;

    bool init(std::string& error);
    void draw(const engine::Mat4& viewProj, const engine::Vec3& camera, const Daylight& light, GlState& gl);

private:
    GLuint program_ = 0, vao_ = 0, corners_ = 0, cells_ = 0;
    std::vector<std::uint16_t> cellIndices_;
    GLint uInverse_ = -1, uCamera_ = -1, uToSun_ = -1, uZenith_ = -1, uHorizon_ = -1, uSunColour_ = -1;
};

} // namespace player
