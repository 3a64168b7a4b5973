// The town's light. Sections: the GLSL chunk · the shadow map · the uniforms · the sky
#include "app/player/render/lighting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/player/render/shader.h"

namespace player {

// ---- the GLSL chunk ------------------------------------------------------------------------------

// Everything but the shadow is worked out per vertex (the shapes are flat-faced and planes are
// grids): the colour in the shade with the fog already over it, and what the sun adds, so that a
// pixel only looks up its shadow and adds the two. A software renderer spends its time on pixels.
// The shadow map's place is offset along the normal, so that a face does not shadow itself.
const char* const kLightingVertexGlsl = R"(
uniform vec3 uToSun;
uniform vec3 uSunColour;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform mat4 uShadowMatrix;
uniform vec3 uCamera;
uniform float uFogDensity;
uniform float uFogStart;
out vec3 vShade;
out vec3 vSunlit;
out vec3 vShadow;
float fogAt(vec3 world) {
    return 1.0 - exp(-uFogDensity * max(length(world - uCamera) - uFogStart, 0.0));
}
void litVertex(vec3 world, vec3 n, vec3 albedo) {
    float up = 0.5 + 0.5 * n.y;
    vec3 ambient = 0.72 * mix(uGround, 0.5 * (uZenith + uHorizon), up);
    float fog = fogAt(world);
    vShade = mix(albedo * ambient, uHorizon, fog);
    vSunlit = (1.0 - fog) * albedo * 0.72 * uSunColour * max(dot(n, uToSun), 0.0);
    vShadow = (uShadowMatrix * vec4(world + n * 0.06, 1.0)).xyz;
}
)";

namespace {

// The fade covers the outer twelfth of the map: a point 0.05 from the edge gets 0.05 * 12 = 0.6 of
// its shadow. Points beyond the map's depth count as sunlit. Where the sun adds next to nothing,
// the lookup is skipped, since a shadow would not show there.
const char* const kLightingFragmentGlsl = R"(
uniform highp sampler2DShadow uShadowMap;
in vec3 vShade;
in vec3 vSunlit;
in vec3 vShadow;
// 1 in the sun, 0 in full shadow. The map is read filtered, which softens the edge over a texel;
// the shadow thins out towards the map's border instead of ending in a line.
float sunLight() {
#ifdef SUN_ONLY
    return 1.0;
#else
    vec2 edge = min(vShadow.xy, 1.0 - vShadow.xy);
    float border = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
    if (border <= 0.0 || vShadow.z >= 1.0) return 1.0;
    return mix(1.0, texture(uShadowMap, vShadow), border);
#endif
}
vec3 litColour() {
    if (vSunlit.r + vSunlit.g + vSunlit.b < 0.002) return vShade;
    return vShade + vSunlit * sunLight();
}
)";

} // namespace

std::string litFragment(bool shadowed) {
    // The shadowed programs draw only opaque surfaces, whose alpha no picture shows (the screen's
    // and the page's are opaque): they leave the vertices' alpha uninterpolated.
    static const char* const kOpaqueBody = R"(
out vec4 fragColour;
void main() {
    fragColour = vec4(litColour(), 1.0);
}
)";
    static const char* const kBody = R"(
in float vAlpha;
out vec4 fragColour;
void main() {
    fragColour = vec4(litColour(), vAlpha);
}
)";
    return std::string(shadowed ? "" : "#define SUN_ONLY\n") + kLightingFragmentGlsl +
           (shadowed ? kOpaqueBody : kBody);
}

// ---- the shadow map ------------------------------------------------------------------------------

namespace {

// Half the width of the square of ground the map covers, and how far ahead of the camera its
// middle lies.
constexpr float kHalfWidth = 20.0f;
constexpr float kAhead = 14.0f;
// The light's eye stands this far from the focus and the far plane lies at twice the distance, so
// the focus is about midway in depth and things up to 99 units towards the sun still cast shadows.
constexpr float kSunDistance = 100.0f;

} // namespace

// The GL context must still be current when this runs.
ShadowMap::~ShadowMap() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
}

// Makes a depth-only framebuffer and returns whether GL accepts it. It leaves the default
// framebuffer bound.
bool ShadowMap::init(int size) {
    size_ = size;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // Together with the compare mode below, linear filtering blends the results of neighbouring
    // depth tests, which gives the soft edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return a test instead of a depth, as sampler2DShadow needs: 1 where the point
    // is no farther from the sun than the stored depth, so lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, and desktop GL 3.3 calls a framebuffer incomplete if its draw
    // buffer names one that is absent. The list form is used because ES 3.0 has no glDrawBuffer.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

// Fits the light's box around a point ahead of the camera and keeps the matrix for apply(). It has
// to run before the shadow pass and apply() of the same frame, or the map and the lookup disagree.
const engine::Mat4& ShadowMap::aim(const CameraView& camera, const Daylight& light) {
    const engine::Vec3 forward = camera.rotation * engine::Vec3{0.0f, 0.0f, 1.0f};
    engine::Vec3 focus = camera.position + forward * kAhead;
    // Keeps the middle of the map near the ground when the camera looks up or down: from a height
    // of 10 straight down, 10 - 14 = -4 becomes 0.
    focus.y = glm::clamp(focus.y, 0.0f, 3.0f);
    // lookAt breaks down when the up direction is parallel to the line of sight, so a sun almost
    // overhead uses z instead.
    const engine::Vec3 up = std::abs(light.toSun.y) > 0.99f ? engine::Vec3{0, 0, 1} : engine::Vec3{0, 1, 0};
    engine::Mat4 view = glm::lookAtRH(focus + light.toSun * kSunDistance, focus, up);
    // Whole texels only: the map keeps still under a moving camera instead of shimmering.
    const float texel = 2.0f * kHalfWidth / static_cast<float>(size_);
    // The world's origin serves as the fixed point to snap. With 2000 texels a texel is 40 / 2000
    // = 0.02 units; an origin at 1.234 goes to 1.22, and the view shifts by -0.014. Under an
    // unchanged sun, the map then moves in whole texels.
    const glm::vec4 origin = view * glm::vec4(0, 0, 0, 1);
    const glm::vec2 snapped = glm::floor(glm::vec2(origin) / texel) * texel;
    view = glm::translate(engine::Mat4(1.0f), engine::Vec3(snapped - glm::vec2(origin), 0.0f)) * view;
    viewProj_ =
        glm::orthoRH_NO(-kHalfWidth, kHalfWidth, -kHalfWidth, kHalfWidth, 1.0f, 2.0f * kSunDistance) * view;
    return viewProj_;
}

void ShadowMap::frameView(const engine::Mat4& cameraViewProj) {
    // The view volume's corners, its far ones drawn in to where the map ends at most.
    constexpr float kReach = kAhead + 2.0f * kHalfWidth;
    const engine::Mat4 fromCamera = glm::inverse(cameraViewProj);
    const auto corner = [&](float x, float y, float z) {
        const glm::vec4 p = fromCamera * glm::vec4(x, y, z, 1.0f);
        return engine::Vec3(p) / p.w;
    };
    viewMin_ = glm::vec2{1.0f};
    viewMax_ = glm::vec2{-1.0f};
    viewFarthest_ = -1.0f;
    for (const float x : {-1.0f, 1.0f})
        for (const float y : {-1.0f, 1.0f}) {
            const engine::Vec3 nearCorner = corner(x, y, -1.0f);
            engine::Vec3 farCorner = corner(x, y, 1.0f);
            const float length = glm::length(farCorner - nearCorner);
            if (length > kReach) farCorner = nearCorner + (farCorner - nearCorner) * (kReach / length);
            for (const engine::Vec3& p : {nearCorner, farCorner}) {
                const glm::vec4 seen = viewProj_ * glm::vec4(p, 1.0f);
                viewMin_ = glm::min(viewMin_, glm::vec2(seen));
                viewMax_ = glm::max(viewMax_, glm::vec2(seen));
                viewFarthest_ = std::max(viewFarthest_, seen.z);
            }
        }
    // A shadow falls only inside the map.
    viewMin_ = glm::max(viewMin_, glm::vec2{-1.0f});
    viewMax_ = glm::min(viewMax_, glm::vec2{1.0f});
}

bool ShadowMap::castsIntoView(const engine::Vec3& centre, float radius) const {
    // The sun's view is a turn and a scale per axis: a sphere stays a sphere scaled per axis. The
    // margin covers the filtered edge and the lookup's offset along the normal.
    constexpr float kMargin = 0.5f;
    const glm::vec4 seen = viewProj_ * glm::vec4(centre, 1.0f);
    const glm::mat3 turn{viewProj_};
    const glm::vec3 reach =
        (radius + kMargin) * glm::vec3{glm::length(glm::row(turn, 0)), glm::length(glm::row(turn, 1)),
                                       glm::length(glm::row(turn, 2))};
    return seen.x + reach.x >= viewMin_.x && seen.x - reach.x <= viewMax_.x &&
           seen.y + reach.y >= viewMin_.y && seen.y - reach.y <= viewMax_.y &&
           seen.z - reach.z <= viewFarthest_;
}

void ShadowMap::begin(GlState& gl) {
    gl.framebuffer(framebuffer_);
    glViewport(0, 0, size_, size_);
    gl.depthWrite(true);
    glClear(GL_DEPTH_BUFFER_BIT);
    gl.polygonOffset(true);
    glPolygonOffset(2.0f, 4.0f);
}

void ShadowMap::end(GlState& gl, int screenWidth, int screenHeight) {
    gl.polygonOffset(false);
    gl.framebuffer(0);
    glViewport(0, 0, screenWidth, screenHeight);
}

// ---- the uniforms --------------------------------------------------------------------------------

void LightingUniforms::locate(GLuint program) {
    // A name the program does not use gives -1, and GL ignores values set at -1. That lets one set
    // of uniforms serve the shadowed and the sun-only shaders.
    toSun_ = glGetUniformLocation(program, "uToSun");
    sunColour_ = glGetUniformLocation(program, "uSunColour");
    zenith_ = glGetUniformLocation(program, "uZenith");
    horizon_ = glGetUniformLocation(program, "uHorizon");
    ground_ = glGetUniformLocation(program, "uGround");
    fogDensity_ = glGetUniformLocation(program, "uFogDensity");
    fogStart_ = glGetUniformLocation(program, "uFogStart");
    camera_ = glGetUniformLocation(program, "uCamera");
    shadowMap_ = glGetUniformLocation(program, "uShadowMap");
    shadowMatrix_ = glGetUniformLocation(program, "uShadowMatrix");
}

void LightingUniforms::apply(const Daylight& light, const ShadowMap& shadows, const engine::Vec3& camera,
                             int unit, GlState& gl) const {
    // From the light's clip space to the map's 0..1 texture and depth range.
    const engine::Mat4 bias = glm::translate(engine::Mat4(1.0f), engine::Vec3(0.5f)) *
                              glm::scale(engine::Mat4(1.0f), engine::Vec3(0.5f));
    const engine::Mat4 shadowMatrix = bias * shadows.lightViewProj();
    glUniform3fv(toSun_, 1, glm::value_ptr(light.toSun));
    glUniform3fv(sunColour_, 1, glm::value_ptr(light.sunColour));
    glUniform3fv(zenith_, 1, glm::value_ptr(light.zenith));
    glUniform3fv(horizon_, 1, glm::value_ptr(light.horizon));
    glUniform3fv(ground_, 1, glm::value_ptr(light.ground));
    glUniform1f(fogDensity_, light.fogDensity);
    glUniform1f(fogStart_, light.fogStart);
    glUniform3fv(camera_, 1, glm::value_ptr(camera));
    glUniformMatrix4fv(shadowMatrix_, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    gl.texture(unit, shadows.texture());
    glUniform1i(shadowMap_, unit);
}

// ---- the sky -------------------------------------------------------------------------------------

namespace {

// A grid over the whole screen whose corners each work out the sky's colour along their ray: the
// gradient and the sun's glow change slowly enough for the pixels to take it from the corners.
constexpr int kSkyColumns = 16;
constexpr int kSkyRows = 12;
constexpr int kSkyCorners = (kSkyColumns + 1) * (kSkyRows + 1);
// Below the horizon and away from the sun the sky is the horizon's colour, which the screen is
// cleared to: a cell whose corners all see less glow than this (of a colour's 0..1) is left out.
constexpr float kUnseenGlow = 0.1f / 255.0f;

glm::vec2 skyCorner(int column, int row) {
    return {-1.0f + 2.0f * static_cast<float>(column) / kSkyColumns,
            -1.0f + 2.0f * static_cast<float>(row) / kSkyRows};
}

// Each corner is taken back to the far plane, and the ray to it from the camera gives the colour.
// The square root makes the horizon's colour give way quickly: at a ray height of 0.25 it is
// already half zenith. The power of 6 is the wide glow and 64 the tight one. Depth 1 puts the sky
// behind the scene, so a depth test in force must let equal depths pass.
const char* kSkyVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform mat4 uInverse;
uniform vec3 uCamera;
uniform vec3 uToSun;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunColour;
out vec3 vSky;
void main() {
    vec4 far = uInverse * vec4(aCorner, 1.0, 1.0);
    vec3 ray = normalize(far.xyz / far.w - uCamera);
    vec3 sky = mix(uHorizon, uZenith, sqrt(max(ray.y, 0.0)));
    float toward = max(dot(ray, uToSun), 0.0);
    vSky = sky + uSunColour * (0.3 * pow(toward, 6.0) + 0.5 * pow(toward, 64.0));
    gl_Position = vec4(aCorner, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 vSky;
out vec4 fragColour;
void main() {
    fragColour = vec4(vSky, 1.0);
}
)";

} // namespace

SkyRenderer::~SkyRenderer() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (corners_) glDeleteBuffers(1, &corners_);
    if (cells_) glDeleteBuffers(1, &cells_);
    if (program_) glDeleteProgram(program_);
}

bool SkyRenderer::init(std::string& error) {
    program_ = buildProgram(kSkyVertex, kSkyFragment, error);
    if (!program_) return false;
    uInverse_ = glGetUniformLocation(program_, "uInverse");
    uCamera_ = glGetUniformLocation(program_, "uCamera");
    uToSun_ = glGetUniformLocation(program_, "uToSun");
    uZenith_ = glGetUniformLocation(program_, "uZenith");
    uHorizon_ = glGetUniformLocation(program_, "uHorizon");
    uSunColour_ = glGetUniformLocation(program_, "uSunColour");
    std::vector<glm::vec2> corners;
    for (int row = 0; row <= kSkyRows; ++row)
        for (int column = 0; column <= kSkyColumns; ++column) corners.push_back(skyCorner(column, row));
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &corners_);
    glGenBuffers(1, &cells_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(glm::vec2)), corners.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cells_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, kSkyColumns * kSkyRows * 6 * sizeof(std::uint16_t), nullptr,
                 GL_DYNAMIC_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void SkyRenderer::draw(const engine::Mat4& viewProj, const engine::Vec3& camera, const Daylight& light,
                       GlState& gl) {
    gl.program(program_);
    const engine::Mat4 inverse = glm::inverse(viewProj);
    glUniformMatrix4fv(uInverse_, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(uCamera_, 1, glm::value_ptr(camera));
    glUniform3fv(uToSun_, 1, glm::value_ptr(light.toSun));
    glUniform3fv(uZenith_, 1, glm::value_ptr(light.zenith));
    glUniform3fv(uHorizon_, 1, glm::value_ptr(light.horizon));
    glUniform3fv(uSunColour_, 1, glm::value_ptr(light.sunColour));
    // The corners that show only the horizon's colour, worked out as the vertex stage does.
    bool plain[kSkyCorners];
    for (int row = 0; row <= kSkyRows; ++row)
        for (int column = 0; column <= kSkyColumns; ++column) {
            const glm::vec4 far = inverse * glm::vec4(skyCorner(column, row), 1.0f, 1.0f);
            const engine::Vec3 ray = glm::normalize(engine::Vec3(far) / far.w - camera);
            const float toward = std::max(glm::dot(ray, light.toSun), 0.0f);
            const float glow = std::max({light.sunColour.r, light.sunColour.g, light.sunColour.b}) *
                               (0.3f * std::pow(toward, 6.0f) + 0.5f * std::pow(toward, 64.0f));
            plain[row * (kSkyColumns + 1) + column] = ray.y <= 0.0f && glow < kUnseenGlow;
        }
    // Each cell left as two triangles, in the order its corners always went.
    cellIndices_.clear();
    for (int row = 0; row < kSkyRows; ++row)
        for (int column = 0; column < kSkyColumns; ++column) {
            const auto at = [](int c, int r) {
                return static_cast<std::uint16_t>(r * (kSkyColumns + 1) + c);
            };
            const std::uint16_t a = at(column, row), b = at(column + 1, row), c = at(column + 1, row + 1),
                                d = at(column, row + 1);
            if (plain[a] && plain[b] && plain[c] && plain[d]) continue;
            cellIndices_.insert(cellIndices_.end(), {a, b, c, a, c, d});
        }
    if (cellIndices_.empty()) return;
    gl.vertexArray(vao_);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(cellIndices_.size() * sizeof(std::uint16_t)),
                    cellIndices_.data());
    const auto count = static_cast<GLsizei>(cellIndices_.size());
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr);
    gl.drew(count / 3);
}

} // namespace player
