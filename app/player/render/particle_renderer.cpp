// Particles on screen. Sections: shaders · set-up · gathering · drawing
#include "app/player/render/particle_renderer.h"

#include <algorithm>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "app/player/render/shader.h"
#include "app/player/scene_walk.h"
#include "engine/core/world.h"

namespace player {
namespace {

// ---- shaders -------------------------------------------------------------------------------------

const char* kVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPlace;
layout(location = 2) in vec4 iColour;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uCamera;
uniform float uFogDensity;
uniform float uFogStart;
out vec2 vUv;
out vec4 vColour;
out float vFog;
void main() {
    vec3 world = iPlace.xyz + (aCorner.x * uRight + aCorner.y * uUp) * iPlace.w;
    vUv = aCorner * 2.0;
    vColour = iColour;
    vFog = 1.0 - exp(-uFogDensity * max(length(world - uCamera) - uFogStart, 0.0));
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Each picture is a coverage in 0..1 over the quad's -1..1 square; the heart is an exact distance
// to a heart outline, so its edge stays crisp at any size. Each picture has a program of its own
// (SPRITE is defined in front): a software renderer works out every branch of a shader for every
// pixel, whichever it takes.
const char* kFragment = R"(
uniform int uAdditive;
uniform vec3 uHorizon;
in vec2 vUv;
in vec4 vColour;
in float vFog;
out vec4 fragColour;
float dot2(vec2 v) { return dot(v, v); }
float heart(vec2 p) {
    p.x = abs(p.x);
    if (p.y + p.x > 1.0) return sqrt(dot2(p - vec2(0.25, 0.75))) - sqrt(2.0) / 4.0;
    return sqrt(min(dot2(p - vec2(0.0, 1.0)), dot2(p - 0.5 * max(p.x + p.y, 0.0)))) * sign(p.x - p.y);
}
void main() {
    vec2 uv = vUv;
    float r = length(uv);
    float cover;
    vec3 colour = vColour.rgb;
#if SPRITE == 0
    float fall = max(1.0 - r * r, 0.0);
    cover = fall * fall;
#elif SPRITE == 1
    float d = heart(uv * 0.62 + vec2(0.0, 0.5));
    cover = 1.0 - smoothstep(-0.015, 0.015, d);
    colour *= 1.0 + 0.45 * smoothstep(0.5, 0.0, length(uv - vec2(-0.35, 0.3)));
#elif SPRITE == 2
    float core = exp(-r * r * 14.0);
    float rays = exp(-abs(uv.x) * 22.0) * exp(-abs(uv.y) * 2.5) + exp(-abs(uv.y) * 22.0) * exp(-abs(uv.x) * 2.5);
    cover = clamp(core + 0.7 * rays, 0.0, 1.0) * (1.0 - smoothstep(0.8, 1.0, r));
#else
    cover = smoothstep(0.6, 0.78, r) * (1.0 - smoothstep(0.84, 1.0, r));
#endif
    float fog = vFog;
    float alpha = vColour.a * cover;
    if (uAdditive == 1) fragColour = vec4(colour * (1.0 - fog), alpha);
    else fragColour = vec4(mix(colour, uHorizon, fog), alpha);
}
)";

// Two triangles with corners at half a unit from the middle, so iPlace.w is a quad's full width,
// and the shader's aCorner * 2.0 gives the -1..1 square that the pictures are worked out over.
constexpr float kCorners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};

} // namespace

// ---- set-up --------------------------------------------------------------------------------------

ParticleRenderer::~ParticleRenderer() {
    // Handles stay 0 until init() makes them, so a renderer that was never set up, or whose init()
    // stopped halfway, deletes just what it has. The GL context must still be current.
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (corners_) glDeleteBuffers(1, &corners_);
    if (instances_) glDeleteBuffers(1, &instances_);
    for (const Program& p : programs_)
        if (p.program) glDeleteProgram(p.program);
}

bool ParticleRenderer::init(std::string& error) {
    // draw() uploads the structs as raw bytes and finds the colour 4 floats in, so padding would
    // shift every attribute after it.
    static_assert(sizeof(Instance) == sizeof(float) * 8, "the instance layout has no padding");
    for (std::size_t sprite = 0; sprite < programs_.size(); ++sprite) {
        Program& p = programs_[sprite];
        // The loop index becomes SPRITE and is also the slot in programs_ that draw() looks up by
        // the sprite's enum value, so the enum's order and the shader's #if branches must change
        // together. The newline ends the directive before the shader text starts.
        const std::string fragment = "#define SPRITE " + std::to_string(sprite) + "\n" + kFragment;
        p.program = buildProgram(kVertex, fragment.c_str(), error);
        if (!p.program) return false;
        p.viewProj = glGetUniformLocation(p.program, "uViewProj");
        p.right = glGetUniformLocation(p.program, "uRight");
        p.up = glGetUniformLocation(p.program, "uUp");
        p.additive = glGetUniformLocation(p.program, "uAdditive");
        p.camera = glGetUniformLocation(p.program, "uCamera");
        p.horizon = glGetUniformLocation(p.program, "uHorizon");
        p.fogDensity = glGetUniformLocation(p.program, "uFogDensity");
        p.fogStart = glGetUniformLocation(p.program, "uFogStart");
    }

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &corners_);
    glGenBuffers(1, &instances_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // Placement and colour step once per quad instead of once per vertex. Their pointers are left
    // to draw(), which sets them anew for each batch.
    for (GLuint i = 1; i <= 2; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    live_.resize(engine::ParticleSystem::kMaxAlive);
    // GL keeps an error until it is read, so one check here covers all the buffer calls above.
    if (glGetError() != GL_NO_ERROR) {
        error = "the particle buffers could not be made";
        return false;
    }
    return true;
}

// ---- gathering -----------------------------------------------------------------------------------

void ParticleRenderer::draw(engine::World& world, const engine::Mat4& viewProj, const CameraView& camera,
                            const Daylight& light, GlState& gl) {
    upload_.clear();
    batches_.clear();
    const double now = world.time();
    walkActive(world, [&](engine::SceneObject& o) {
        const auto* system = o.get<engine::ParticleSystem>();
        if (!system || !system->enabled()) return;
        // The next system overwrites live_, so its first n entries are copied into upload_ before
        // the walk goes on.
        const std::size_t n = system->particles(now, live_);
        if (n == 0) return;
        const engine::Mat4 model = o.localToWorld();
        // The batch starts where upload_ ends now: systems of 10 and 5 particles get first 0 and
        // 10. Distance is taken from the object's origin, so whole systems are sorted against each
        // other, while particles within one keep the order they came in.
        Batch batch{upload_.size(), n,
                    system->sprite, system->blend,
                    system->facing, glm::length(engine::Vec3(model[3]) - camera.position)};
        for (std::size_t i = 0; i < n; ++i) {
            const engine::Particle& p = live_[i];
            // The object's matrix moves the particle's position, but p.size goes through as it is,
            // so scaling the object spreads its particles without enlarging them.
            const engine::Vec3 at{model * glm::vec4(p.position, 1.0f)};
            upload_.push_back({{at.x, at.y, at.z, p.size}, {p.colour.r, p.colour.g, p.colour.b, p.colour.a}});
        }
        batches_.push_back(batch);
    });
    // Set before the early return, so that a frame without particles reports 0 and not the last
    // frame's count.
    lastCount_ = static_cast<int>(upload_.size());
    if (upload_.empty()) return;
    // See-through ones farthest first, so that nearer ones cover them; glowing ones last.
    std::sort(batches_.begin(), batches_.end(), [](const Batch& a, const Batch& b) {
        // Adding light gives the same sum in any order, so distance matters just among the Alpha
        // batches. A puff drawn after a glow would dim it, even from behind.
        if (a.blend != b.blend) return a.blend == engine::ParticleBlend::Alpha;
        return a.distance > b.distance;
    });

    // ---- drawing ---------------------------------------------------------------------------------
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // Grows to twice the need, and to 256 at least: 300 particles make room for 600, 100 for 256.
    // glBufferData drops the old contents, which is harmless as the whole frame is uploaded next.
    if (upload_.size() > capacity_) {
        capacity_ = std::max<std::size_t>(upload_.size() * 2, 256);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Instance)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(upload_.size() * sizeof(Instance)),
                    upload_.data());

    const engine::Vec3 right = camera.rotation * engine::Vec3{1, 0, 0};
    const engine::Vec3 up = camera.rotation * engine::Vec3{0, 1, 0};
    // Without depth writes, one quad's transparent corners can't cut holes in those drawn later.
    // Culling is off so that flat quads show from below too. SceneRenderer::render() sets depth
    // writes and blending back after this call.
    gl.depthTest(true);
    gl.depthWrite(false);
    gl.blend(true);
    gl.cull(0);
    gl.vertexArray(vao_);
    for (const Batch& b : batches_) {
        // Uniforms belong to a program and neighbouring batches may use different ones, so each
        // batch sets them all again.
        const Program& p = programs_[static_cast<std::size_t>(b.sprite)];
        gl.program(p.program);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(p.camera, 1, glm::value_ptr(camera.position));
        glUniform3fv(p.horizon, 1, glm::value_ptr(light.horizon));
        glUniform1f(p.fogDensity, light.fogDensity);
        glUniform1f(p.fogStart, light.fogStart);
        const bool additive = b.blend == engine::ParticleBlend::Additive;
        // With colour 0.8 and alpha 0.5 over a background of 0.4, Additive gives 0.4 + 0.4 = 0.8
        // and Alpha gives 0.4 + 0.2 = 0.6.
        const GLenum destination = additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA;
        gl.blendFunction(GL_SRC_ALPHA, destination, GL_SRC_ALPHA, destination);
        // Tells the shader how to fog: a glow fades to black, which adds nothing, since blending
        // it towards the horizon's colour would brighten the distance. Others fade to the horizon.
        glUniform1i(p.additive, additive ? 1 : 0);
        // Flat quads lie along the world's x and z axes, whatever way the object or the camera is
        // turned.
        const bool flat = b.facing == engine::ParticleFacing::Up;
        glUniform3fv(p.right, 1, glm::value_ptr(flat ? engine::Vec3{1, 0, 0} : right));
        glUniform3fv(p.up, 1, glm::value_ptr(flat ? engine::Vec3{0, 0, 1} : up));
        // The draw call has no first-instance argument, so the pointers are moved instead: at 32
        // bytes each, first 10 puts placements at byte 320 and colours at 336. They are recorded
        // in the bound vertex array and read from instances_, so both must be bound by now.
        const std::size_t base = b.first * sizeof(Instance);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + 4 * sizeof(float)));
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(b.count));
        // Two triangles for each quad.
        gl.drew(2 * static_cast<long long>(b.count));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace player
