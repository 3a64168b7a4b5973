// The audio mixer. Sections: decoding, voices, mixing.
#include "app/player/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"

namespace player {
namespace {

// Builds the value from the last byte down, whatever the host's byte order: 34 12 gives 0x1234.
// `bytes` may be at most 4.
std::uint32_t little(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// One sample of `bits` at `p` as -1..1.
float sampleAt(const unsigned char* p, int bits, bool isFloat) {
    if (isFloat) {
        const std::uint32_t raw = little(p, 4);
        float f;
        std::memcpy(&f, &raw, sizeof f);
        return f;
    }
    switch (bits) {
    case 8:
        // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1 and 255 about 0.992;
        // the wider PCM sizes are signed.
        return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16:
        return static_cast<float>(static_cast<std::int16_t>(little(p, 2))) / 32768.0f;
    case 24:
        // The shift up puts the 24-bit sign into bit 31 and the arithmetic shift down spreads it:
        // FF FF FF becomes 0xFFFFFF00, then -1.
        return static_cast<float>(static_cast<std::int32_t>(little(p, 3) << 8) >> 8) / 8388608.0f;
    default:
        return static_cast<float>(static_cast<std::int32_t>(little(p, 4))) / 2147483648.0f;
    }
}

} // namespace

// ---- decoding ------------------------------------------------------------------------------------

bool decodeWav(const std::vector<unsigned char>& bytes, int rate, Sound& out, std::string& error) {
    const auto* d = bytes.data();
    if (bytes.size() < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return false;
    }
    int format = 0, channels = 0, sourceRate = 0, bits = 0;
    const unsigned char* data = nullptr;
    std::size_t dataBytes = 0;
    // Walks the chunks, each an 4-byte name and a 4-byte size before its body, and passes over
    // unknown ones. The format is judged only after the walk, so the order of "fmt " and "data"
    // does not matter.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t size = little(d + at + 4, 4);
        const std::size_t body = at + 8;
        // A chunk may claim more than the file holds; a cut-off data chunk is then decoded as far
        // as it goes.
        const std::size_t available = std::min(size, bytes.size() - body);
        if (std::memcmp(d + at, "fmt ", 4) == 0 && available >= 16) {
            format = static_cast<int>(little(d + body, 2));
            channels = static_cast<int>(little(d + body + 2, 2));
            sourceRate = static_cast<int>(little(d + body + 4, 4));
            bits = static_cast<int>(little(d + body + 14, 2));
            // 0xFFFE marks the extensible layout, where the real format code is the first two
            // bytes of the sub-format at offset 24.
            if (format == 0xFFFE && available >= 26) format = static_cast<int>(little(d + body + 24, 2));
        } else if (std::memcmp(d + at, "data", 4) == 0) {
            data = d + body;
            dataBytes = available;
        }
        // Leaves before `at` could move beyond the end; the last chunk stops here too.
        if (size >= bytes.size() - body) break;
        // Chunks are padded to an even length: a body of 5 bytes is followed by one filler byte,
        // so the next header is 6 bytes on.
        at = body + size + (size & 1);
    }
    const bool isFloat = format == 3 && bits == 32;
    if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !isFloat) {
        error = "a WAV encoding other than PCM or 32-bit float";
        return false;
    }
    if (channels < 1 || channels > 8 || sourceRate < 1000 || sourceRate > 384000 || !data) {
        error = "a WAV file without a usable format or data";
        return false;
    }
    // The checks above make this at least 1, so the division is sound; a partial frame at the end
    // is dropped by it.
    const std::size_t frameBytes = static_cast<std::size_t>(channels * bits / 8);
    const std::size_t frames = dataBytes / frameBytes;
    // Tested before the sample buffer is allocated, since the length comes from the file.
    if (frames > static_cast<std::size_t>(kMaxSoundSeconds) * static_cast<std::size_t>(sourceRate)) {
        error = "longer than a clip may be";
        return false;
    }
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = sampleAt(data + i * static_cast<std::size_t>(bits / 8), bits, isFloat);
    toMixerRate(samples, channels, sourceRate, rate, out);
    return true;
}

bool decodeSound(const std::vector<unsigned char>& bytes, int rate, Sound& out, std::string& error) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return decodeVorbis(bytes, rate, out, error);
    return decodeWav(bytes, rate, out, error);
}

void toMixerRate(const std::vector<float>& samples, int channels, int sourceRate, int rate, Sound& out) {
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    auto channel = [&](std::size_t frame, int c) {
        return samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    };
    // Source frames per output frame. From 24000 to 48000 it is 0.5: 100 frames become 200, and
    // output frame 3 reads position 1.5, half of frame 1 and half of frame 2.
    const double step = static_cast<double>(sourceRate) / rate;
    const std::size_t outFrames =
        frames == 0 ? 0 : static_cast<std::size_t>(static_cast<double>(frames) / step);
    out.samples.resize(outFrames * 2);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double pos = static_cast<double>(i) * step;
        const std::size_t f0 = std::min(static_cast<std::size_t>(pos), frames - 1);
        // The last frame has no successor and is blended with itself.
        const std::size_t f1 = std::min(f0 + 1, frames - 1);
        const float t = static_cast<float>(pos - static_cast<double>(f0));
        for (int c = 0; c < 2; ++c) {
            // Mono gives its one channel to both sides; of more than two channels, the first two
            // are taken and the rest ignored.
            const int from = std::min(c, channels - 1);
            out.samples[i * 2 + static_cast<std::size_t>(c)] =
                channel(f0, from) * (1.0f - t) + channel(f1, from) * t;
        }
    }
}

// ---- voices --------------------------------------------------------------------------------------

Mixer::Mixer(int rate) : rate_(rate) {
    // Reserved once, so that adding a voice under the lock does not reallocate while the audio
    // thread waits.
    voices_.reserve(kMaxVoices);
}

std::shared_ptr<const Sound> Mixer::load(const engine::AudioClip& clip) {
    const std::string file = clip.file.string();
    if (auto it = cache_.find(file); it != cache_.end()) return it->second;
    auto sound = std::make_shared<Sound>();
    if (!clip.empty()) {
        std::ifstream in(clip.file, std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>()};
        std::string why;
        if (!in.good() && bytes.empty()) why = "cannot read it";
        if (!why.empty() || !decodeSound(bytes, rate_, *sound, why)) {
            engine::log().warning("cannot decode the sound " + clip.path + ": " + why);
            sound->samples.clear();
        }
    }
    // A failed clip is cached as well, with no samples, so it is neither read nor warned about
    // again; pull ends its voice at once.
    cache_.emplace(file, sound);
    return sound;
}

void Mixer::start(engine::AudioVoice voice, const engine::AudioClip& clip, bool loop, float volume,
                  int priority) {
    // Loaded before the lock is taken: reading and decoding a file would otherwise hold up pull.
    std::shared_ptr<const Sound> sound = load(clip);
    std::lock_guard hold(lock_);
    // Finished voices are cleared out here, and a voice started again under the same id replaces
    // its old self.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) { return v.done || v.id == voice; }),
                  voices_.end());
    if (voices_.size() >= kMaxVoices) {
        // Full: the least important voice (the highest number) gives way, if it is no more
        // important than the new one.
        auto least = std::max_element(voices_.begin(), voices_.end(),
                                      [](const Voice& a, const Voice& b) { return a.priority < b.priority; });
        // On a tie the older voice goes. With 200 as the highest number, a new 128 replaces it; if
        // the highest is 100, a new 128 is not added at all.
        if (least->priority >= priority) voices_.erase(least);
    }
    if (voices_.size() < kMaxVoices)
        voices_.push_back({voice, std::move(sound), 0.0, loop, volume, 1.0f, priority, false});
}

void Mixer::stop(engine::AudioVoice voice) {
    std::lock_guard hold(lock_);
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; }),
        voices_.end());
}

void Mixer::tune(engine::AudioVoice voice, float volume, float pitch) {
    std::lock_guard hold(lock_);
    for (Voice& v : voices_)
        if (v.id == voice) {
            v.volume = volume;
            v.pitch = pitch;
        }
}

bool Mixer::playing(engine::AudioVoice voice) const {
    std::lock_guard hold(lock_);
    // A finished voice can stay listed until a later start or stop removes it, so being found is
    // not enough.
    for (const Voice& v : voices_)
        if (v.id == voice) return !v.done;
    return false;
}

// ---- mixing --------------------------------------------------------------------------------------

void Mixer::pull(float* out, std::size_t frames) {
    const std::size_t count = frames * 2;
    // Voices are added on top of each other, so the buffer must start at zero; with no voices it
    // stays silence.
    std::fill(out, out + count, 0.0f);
    std::lock_guard hold(lock_);
    for (Voice& v : voices_) {
        if (v.done || !v.sound || v.sound->samples.empty()) {
            v.done = true;
            continue;
        }
        const auto& s = v.sound->samples;
        const std::size_t length = s.size() / 2; // frames
        for (std::size_t i = 0; i < frames; ++i) {
            if (v.at >= static_cast<double>(length)) {
                if (!v.loop) {
                    v.done = true;
                    break;
                }
                // The remainder keeps the overshoot, so a loop does not drift: at 100.5 in a sound
                // of 100 frames, play goes on from 0.5.
                v.at = std::fmod(v.at, static_cast<double>(length));
            }
            // Between two frames of the sound (the next one wraps round a loop's start).
            const std::size_t f0 = static_cast<std::size_t>(v.at);
            const std::size_t f1 = f0 + 1 < length ? f0 + 1 : (v.loop ? 0 : f0);
            const float t = static_cast<float>(v.at - static_cast<double>(f0));
            for (std::size_t c = 0; c < 2; ++c)
                out[i * 2 + c] += (s[f0 * 2 + c] * (1.0f - t) + s[f1 * 2 + c] * t) * v.volume;
            // The pitch is the step in sound frames: 2 plays twice as fast and an octave up, 0.5
            // half as fast.
            v.at += v.pitch;
        }
    }
    // Clamped after all voices are summed, not per voice: 0.8 and 0.7 make 1.5, which goes out as
    // 1.
    for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace player
