// Particle systems: emission by game time, each particle's life from a hash, and the scene-file
// settings. Sections: randomness · play and stop · the live particles · scene-file settings
#include "engine/media/particles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/binder.h"

namespace engine {
namespace {

// A system that the scene file says is playing has been playing this long when the scene opens,
// so that it is in full flow at once.
constexpr double kWarmedUp = 600.0;

// ---- randomness ----------------------------------------------------------------------------------

// A number in 0..1 for one property (`channel`) of particle or burst `index`: the same arguments
// always give the same number, on every machine.
float random01(int seed, std::uint64_t index, std::uint64_t channel) {
    std::uint64_t x = index * 0x9E3779B97F4A7C15ull +
                      static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) * 0xD1B54A32D192ED03ull +
                      channel * 0x94D049BB133111EBull;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return static_cast<float>(x >> 40) * (1.0f / 16777216.0f);
}

float randomSigned(int seed, std::uint64_t index, std::uint64_t channel) {
    return 2.0f * random01(seed, index, channel) - 1.0f;
}

// A fully saturated colour at `turn` (0..1) round the colour wheel, red at 0.
Vec3 brightHue(float turn) {
    const Vec3 wheel = glm::abs(glm::fract(Vec3(turn) + Vec3(1.0f, 2.0f / 3.0f, 1.0f / 3.0f)) * 6.0f - 3.0f);
    return glm::clamp(wheel - 1.0f, 0.0f, 1.0f);
}

enum Channel : std::uint64_t { Life, AreaX, AreaY, AreaZ, VelX, VelY, VelZ, Sway, Tint };

} // namespace

// ---- play and stop -------------------------------------------------------------------------------

void ParticleSystem::play() {
    playing_ = true;
    started_ = world().time();
}

void ParticleSystem::stop() {
    if (!playing_) return;
    playing_ = false;
    stopped_ = world().time();
}

// ---- the live particles --------------------------------------------------------------------------

std::size_t ParticleSystem::maxAlive() const {
    double most =
        burst > 0 ? burst * (std::floor(lifetime / burstInterval) + 1.0) : std::floor(rate * lifetime) + 1.0;
    return static_cast<std::size_t>(std::clamp(most, 0.0, static_cast<double>(kMaxAlive)));
}

std::size_t ParticleSystem::particles(double now, std::span<Particle> out) const {
    const double sinceStart = now - started_;
    if (sinceStart < 0.0 || lifetime <= 0.0f) return 0;
    // Particles are born in [0, emitted] after the start; the oldest that can be alive was born
    // a lifetime ago.
    const double emitted = (playing_ ? now : std::min(now, stopped_)) - started_;
    const bool bursts = burst > 0;
    if (!bursts && rate <= 0.0f) return 0;
    const double gap = bursts ? static_cast<double>(burstInterval) : 1.0 / static_cast<double>(rate);
    const double first = std::max(0.0, std::ceil((sinceStart - lifetime) / gap));
    const double last = std::floor(emitted / gap + 1e-9);
    const int perBirth = bursts ? burst : 1;

    std::size_t count = 0;
    for (double birth = first; birth <= last && count < out.size(); ++birth) {
        const auto b = static_cast<std::uint64_t>(birth);
        // (A birth on this very frame may come out a rounding error below 0.)
        const float age = std::max(0.0f, static_cast<float>(sinceStart - birth * gap));
        // Where this birth starts: a point of the area, shared by the particles of one burst.
        const Vec3 origin = area * Vec3{random01(seed, b, AreaX) - 0.5f, random01(seed, b, AreaY) - 0.5f,
                                        random01(seed, b, AreaZ) - 0.5f};
        for (int i = 0; i < perBirth && count < out.size(); ++i) {
            const std::uint64_t k = b * static_cast<std::uint64_t>(perBirth) + static_cast<std::uint64_t>(i);
            const float life = lifetime * (1.0f - lifetimeSpread * random01(seed, k, Life));
            if (age >= life) continue;
            const float t = age / life;
            const Vec3 v = velocity + spread * Vec3{randomSigned(seed, k, VelX), randomSigned(seed, k, VelY),
                                                    randomSigned(seed, k, VelZ)};
            Vec3 p = origin;
            if (drag > 1e-4f) {
                const float slowed = (1.0f - std::exp(-drag * age)) / drag;
                p += (v - gravity / drag) * slowed + gravity * (age / drag);
            } else {
                p += v * age + 0.5f * gravity * age * age;
            }
            if (wobble > 0.0f) {
                const float phase = 6.2831853f * random01(seed, k, Sway);
                p.x += wobble * std::sin(2.4f * age + phase);
                p.z += wobble * std::cos(1.9f * age + phase);
            }
            Particle& out_ = out[count++];
            out_.position = p;
            out_.size = glm::mix(size.x, size.y, t);
            out_.colour = glm::mix(colour, endColour, t);
            if (hues > 0.0f) out_.colour *= glm::vec4(brightHue(hues * random01(seed, k, Tint)), 1.0f);
            out_.colour.a *= std::min(1.0f, t * 8.0f); // a quick fade in, so that none pops up
        }
    }
    return count;
}

// ---- scene-file settings -------------------------------------------------------------------------

namespace {

template <class E> struct Names {
    E value;
    const char* name;
};
constexpr Names<ParticleSprite> kSprites[] = {{ParticleSprite::Puff, "puff"},
                                              {ParticleSprite::Heart, "heart"},
                                              {ParticleSprite::Spark, "spark"},
                                              {ParticleSprite::Ring, "ring"}};
constexpr Names<ParticleBlend> kBlends[] = {{ParticleBlend::Alpha, "alpha"},
                                            {ParticleBlend::Additive, "additive"}};
constexpr Names<ParticleFacing> kFacings[] = {{ParticleFacing::Camera, "camera"}, {ParticleFacing::Up, "up"}};

// A setting written as one of a few words.
template <class E, std::size_t N>
void bindChoice(Binder<ParticleSystem>& b, const char* field, E ParticleSystem::*member,
                const Names<E> (&names)[N]) {
    b.property<std::string>(
        field,
        [member, &names](const ParticleSystem& p) {
            for (const auto& n : names)
                if (n.value == p.*member) return std::string(n.name);
            return std::string(names[0].name);
        },
        [member, &names, field](ParticleSystem& p, const std::string& text) {
            std::string words;
            for (const auto& n : names) {
                if (text == n.name) {
                    p.*member = n.value;
                    return;
                }
                words += words.empty() ? n.name : std::string(", ") + n.name;
            }
            throw SceneLoadError(std::string(field) + " '" + text + "' is not one of " + words);
        });
}

// A number that must lie within low..high.
template <class F>
void bindWithin(Binder<ParticleSystem>& b, const char* field, F ParticleSystem::*member, F low, F high) {
    b.property<F>(
        field, [member](const ParticleSystem& p) { return p.*member; },
        [member, low, high, field](ParticleSystem& p, const F& v) {
            if (!(v >= low && v <= high))
                throw SceneLoadError(std::string(field) + " must be within " + std::to_string(low) + ".." +
                                     std::to_string(high));
            p.*member = v;
        });
}

} // namespace

void ParticleSystem::bind(Binder<ParticleSystem>& b) {
    bindWithin(b, "rate", &ParticleSystem::rate, 0.0f, 1000.0f);
    bindWithin(b, "burst", &ParticleSystem::burst, 0, static_cast<int>(kMaxAlive));
    bindWithin(b, "burstInterval", &ParticleSystem::burstInterval, 0.01f, 600.0f);
    bindWithin(b, "lifetime", &ParticleSystem::lifetime, 0.01f, 60.0f);
    bindWithin(b, "lifetimeSpread", &ParticleSystem::lifetimeSpread, 0.0f, 1.0f);
    bindWithin(b, "drag", &ParticleSystem::drag, 0.0f, 100.0f);
    bindWithin(b, "hues", &ParticleSystem::hues, 0.0f, 1.0f);
    b.field("area", &ParticleSystem::area)
        .field("velocity", &ParticleSystem::velocity)
        .field("spread", &ParticleSystem::spread)
        .field("gravity", &ParticleSystem::gravity)
        .field("wobble", &ParticleSystem::wobble)
        .field("size", &ParticleSystem::size)
        .field("colour", &ParticleSystem::colour)
        .field("endColour", &ParticleSystem::endColour)
        .field("seed", &ParticleSystem::seed);
    bindChoice(b, "sprite", &ParticleSystem::sprite, kSprites);
    bindChoice(b, "blend", &ParticleSystem::blend, kBlends);
    bindChoice(b, "facing", &ParticleSystem::facing, kFacings);
    // Playing in the scene file: in full flow from the moment the scene opens.
    b.property<bool>(
        "playing", [](const ParticleSystem& p) { return p.isPlaying(); },
        [](ParticleSystem& p, const bool& on) {
            p.playing_ = on;
            p.started_ = -kWarmedUp;
            p.stopped_ = -kWarmedUp;
        });
}

} // namespace engine
