#pragma once
// The particles of every active particle system, drawn as quads that face the camera (or lie flat,
// facing up) with the system's picture worked out per pixel: a soft puff, a heart, a glint, a ring.
// See-through systems go first, farthest first, then the glowing (additive) ones; all after the
// opaque world, tested against its depth without writing it. Nothing is allocated per frame once
// the buffers have grown to the most particles seen.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "app/player/render/gl.h"
#include "app/player/render/lighting.h"
#include "app/player/render/view.h"
#include "engine/media/particles.h"

namespace engine {
class World;
}

namespace player {

class ParticleRenderer {
public:
    ParticleRenderer() = default;
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    bool init(std::string& error);
    void draw(engine::World& world, const engine::Mat4& viewProj, const CameraView& camera,
              const Daylight& light, GlState& gl);
    int lastParticleCount() const { return lastCount_; }

private:
    struct Instance {
        float place[4]; // world position, size
        float colour[4];
    };
    struct Batch {
        std::size_t first = 0, count = 0;
        engine::ParticleSprite sprite{};
        engine::ParticleBlend blend{};
        engine::ParticleFacing facing{};
        float distance = 0.0f;
    };

    // One program per picture (ParticleSprite's order).
    struct Program {
        GLuint program = 0;
        GLint viewProj = -1, right = -1, up = -1, camera = -1, horizon = -1, fogDensity = -1, fogStart = -1,
              additive = -1;
    };
    std::array<Program, 4> programs_{};
    GLuint vao_ = 0, corners_ = 0, instances_ = 0;
    std::size_t capacity_ = 0;
    std::vector<engine::Particle> live_;
    std::vector<Instance> upload_;
    std::vector<Batch> batches_;
    int lastCount_ = 0;
};

} // namespace player
