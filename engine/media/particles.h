#pragma once
// ParticleSystem: an effect (shower steam, rising hearts, dance-floor sparkles, pool splashes) that
// emits particles while it plays. A particle's whole life follows from the game time at which it
// was born and a hash of its number, so the system keeps no particle state: it costs nothing per
// frame, headless or drawn, and the same game time always gives the same particles. The players
// ask for the live particles when they draw (particles()); the simulation knows nothing of drawing.
#include <cstddef>
#include <span>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T> class Binder;

// How a particle is drawn: its picture, how it blends, which way its quad faces.
enum class ParticleSprite { Puff, Heart, Spark, Ring };
enum class ParticleBlend { Alpha, Additive };
enum class ParticleFacing { Camera, Up };

// One live particle, in the emitter's space (its object's local frame).
struct Particle {
    Vec3 position{0.0f};
    float size = 0.0f; // width of its quad, metres
    glm::vec4 colour{1.0f};
};

class ParticleSystem : public Component {
public:
    // The most particles one system may have alive at once (rate x lifetime, or bursts).
    static constexpr std::size_t kMaxAlive = 1024;

    // Emission: `rate` a second, or, with `burst` > 0, that many at once every `burstInterval`.
    float rate = 20.0f;
    int burst = 0;
    float burstInterval = 1.0f;
    Vec3 area{0.0f}; // a box round the object where particles start (a burst shares one point)
    // Motion: a start velocity with a random part of up to +-spread per axis, constant
    // acceleration, a drag that slows them (1/s), and a sideways sway of `wobble` metres.
    Vec3 velocity{0.0f, 1.0f, 0.0f};
    Vec3 spread{0.0f};
    Vec3 gravity{0.0f};
    float drag = 0.0f;
    float wobble = 0.0f;
    // Life: seconds, less up to `lifetimeSpread` (a part, 0..1) at random.
    float lifetime = 2.0f;
    float lifetimeSpread = 0.0f;
    // Looks over a life: size and colour go from start to end. With `hues` > 0 each particle is
    // also tinted by a bright colour picked at random from that part of the colour wheel (1: all).
    glm::vec2 size{0.3f, 0.3f};
    glm::vec4 colour{1.0f};
    glm::vec4 endColour{1.0f, 1.0f, 1.0f, 0.0f};
    float hues = 0.0f;
    ParticleSprite sprite = ParticleSprite::Puff;
    ParticleBlend blend = ParticleBlend::Alpha;
    ParticleFacing facing = ParticleFacing::Camera;
    int seed = 1;

    // Starts emitting from now (particles of an earlier play go). Stop ends emission; particles
    // already out live their lives.
    void play();
    void stop();
    bool isPlaying() const { return playing_; }

    // Writes the particles alive at game time `now` into `out` (at most its size) and returns how
    // many it wrote, oldest first. `out` of maxAlive() entries is always enough.
    std::size_t particles(double now, std::span<Particle> out) const;
    // The most particles alive at any time with the current settings.
    std::size_t maxAlive() const;

    static void bind(Binder<ParticleSystem>& b);

private:
    bool playing_ = false;
    double started_ = 0.0;
    double stopped_ = 0.0; // when emission ended, if not playing
};

} // namespace engine
