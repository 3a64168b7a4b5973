#pragma once
// The audio mixer: an engine::AudioBackend that keeps the playing voices of the game's audio sources
// and mixes them, on demand, into 32-bit float stereo at the rate the platform's device asks for.
// The platform's audio stream pulls samples with pull() from its own thread (the desktop's sound
// card) or from the page's audio callback (the browser); the engine's calls come from the main
// thread. Clips are decoded once (Ogg Vorbis, or WAV: 8, 16, 24 or 32-bit PCM, or 32-bit float) and
// kept; a clip that cannot be decoded plays as silence, with one warning. It opens no device.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/media/audio.h"

namespace player {

// A decoded clip: interleaved stereo at the mixer's rate.
struct Sound {
    std::vector<float> samples;
};

// The most a clip file may hold, and the longest a decoded clip may last: a damaged file cannot
// make the mixer allocate without bound.
inline constexpr int kMaxSoundBytes = 64 << 20;
inline constexpr int kMaxSoundSeconds = 600;

// Reads a WAV file / an Ogg Vorbis file into `out` at `rate`; false with the reason when it cannot.
bool decodeWav(const std::vector<unsigned char>& bytes, int rate, Sound& out, std::string& error);
bool decodeVorbis(const std::vector<unsigned char>& bytes, int rate, Sound& out, std::string& error);
// Either, by what the file starts with.
bool decodeSound(const std::vector<unsigned char>& bytes, int rate, Sound& out, std::string& error);
// Interleaved samples of `channels` at `sourceRate` into `out`: stereo at `rate`, resampled
// linearly; a mono clip plays on both sides.
void toMixerRate(const std::vector<float>& samples, int channels, int sourceRate, int rate, Sound& out);

class Mixer : public engine::AudioBackend {
public:
    static constexpr std::size_t kMaxVoices = 32;

    explicit Mixer(int rate);
    int rate() const { return rate_; }

    void start(engine::AudioVoice voice, const engine::AudioClip& clip, bool loop, float volume,
               int priority) override;
    void stop(engine::AudioVoice voice) override;
    bool playing(engine::AudioVoice voice) const override;
    void tune(engine::AudioVoice voice, float volume, float pitch) override;

    // Fills `frames` stereo frames (2 * frames floats) with the mix, clamped to -1..1.
    void pull(float* out, std::size_t frames);

private:
    struct Voice {
        engine::AudioVoice id = 0;
        std::shared_ptr<const Sound> sound;
        double at = 0.0; // frames into the sound; between two frames when the pitch is not 1
        bool loop = false;
        float volume = 1.0f;
        float pitch = 1.0f;
        int priority = 128;
        bool done = false;
    };
    std::shared_ptr<const Sound> load(const engine::AudioClip& clip);

    const int rate_;
    mutable std::mutex lock_;   // between the main thread and the stream's
    std::vector<Voice> voices_; // never grows past kMaxVoices
    std::map<std::string, std::shared_ptr<const Sound>> cache_;
};

} // namespace player
