// SDL audio back end. Sections: decoding, the mixer (runs on SDL's audio thread), the backend.
#include "app/desktop/platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/core/log.h"

namespace desktop {
namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr std::size_t kMaxVoices = 32;

struct Sound {
    std::vector<float> samples; // interleaved stereo at kRate
};

// ---- decoding ------------------------------------------------------------------------------------

bool convert(const Uint8* data, std::size_t bytes, SDL_AudioFormat format, int channels, int rate,
             Sound& out) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS, kChannels, kRate) <
        0)
        return false;
    std::vector<Uint8> buffer(bytes * static_cast<std::size_t>(cvt.len_mult));
    std::copy(data, data + bytes, buffer.begin());
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return false;
    const std::size_t converted = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : bytes;
    out.samples.resize(converted / sizeof(float));
    std::copy(buffer.begin(),
              buffer.begin() + static_cast<std::ptrdiff_t>(out.samples.size() * sizeof(float)),
              reinterpret_cast<Uint8*>(out.samples.data()));
    return true;
}

bool decode(const std::string& file, Sound& out) {
    const auto dot = file.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : file.substr(dot);
    if (extension == ".ogg") {
        int channels = 0, rate = 0;
        short* pcm = nullptr;
        const int frames = stb_vorbis_decode_filename(file.c_str(), &channels, &rate, &pcm);
        if (frames <= 0 || !pcm) return false;
        const bool ok =
            convert(reinterpret_cast<const Uint8*>(pcm),
                    static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels) * sizeof(short),
                    AUDIO_S16SYS, channels, rate, out);
        std::free(pcm);
        return ok;
    }
    SDL_AudioSpec format;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.c_str(), &format, &data, &bytes)) return false;
    const bool ok = convert(data, bytes, format.format, format.channels, format.freq, out);
    SDL_FreeWAV(data);
    return ok;
}

// ---- the mixer -----------------------------------------------------------------------------------

struct Voice {
    engine::AudioVoice id = 0;
    std::shared_ptr<const Sound> sound;
    std::size_t at = 0;
    bool loop = false;
    float volume = 1.0f;
    int priority = 128;
    bool done = false;
};

struct Mixer {
    std::vector<Voice> voices; // touched under the device lock only; never grows past kMaxVoices

    void mix(float* out, std::size_t count) {
        std::fill(out, out + count, 0.0f);
        for (Voice& v : voices) {
            if (v.done || !v.sound || v.sound->samples.empty()) {
                v.done = true;
                continue;
            }
            const auto& s = v.sound->samples;
            for (std::size_t i = 0; i < count; ++i) {
                if (v.at >= s.size()) {
                    if (!v.loop) {
                        v.done = true;
                        break;
                    }
                    v.at = 0;
                }
                out[i] += s[v.at++] * v.volume;
            }
        }
        for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
};

void callback(void* user, Uint8* stream, int bytes) {
    static_cast<Mixer*>(user)->mix(reinterpret_cast<float*>(stream),
                                   static_cast<std::size_t>(bytes) / sizeof(float));
}

// ---- the backend ---------------------------------------------------------------------------------

class SoundCard : public engine::AudioBackend {
public:
    SoundCard() { mixer_.voices.reserve(kMaxVoices); }
    ~SoundCard() override {
        if (device_) SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_F32SYS;
        want.channels = kChannels;
        want.samples = 1024;
        want.callback = callback;
        want.userdata = &mixer_;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device_) {
            error = SDL_GetError();
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void start(engine::AudioVoice voice, const engine::AudioClip& clip, bool loop, float volume,
               int priority) override {
        std::shared_ptr<const Sound> sound = load(clip);
        SDL_LockAudioDevice(device_);
        auto& voices = mixer_.voices;
        voices.erase(std::remove_if(voices.begin(), voices.end(),
                                    [&](const Voice& v) { return v.done || v.id == voice; }),
                     voices.end());
        if (voices.size() >= kMaxVoices) {
            // Full: the least important voice (the highest number) gives way, if it is no more
            // important than the new one.
            auto least = std::max_element(voices.begin(), voices.end(), [](const Voice& a, const Voice& b) {
                return a.priority < b.priority;
            });
            if (least->priority >= priority) voices.erase(least);
        }
        if (voices.size() < kMaxVoices)
            voices.push_back({voice, std::move(sound), 0, loop, volume, priority, false});
        SDL_UnlockAudioDevice(device_);
    }

    void stop(engine::AudioVoice voice) override {
        SDL_LockAudioDevice(device_);
        auto& voices = mixer_.voices;
        voices.erase(
            std::remove_if(voices.begin(), voices.end(), [&](const Voice& v) { return v.id == voice; }),
            voices.end());
        SDL_UnlockAudioDevice(device_);
    }

    bool playing(engine::AudioVoice voice) const override {
        SDL_LockAudioDevice(device_);
        bool on = false;
        for (const Voice& v : mixer_.voices)
            if (v.id == voice) on = !v.done;
        SDL_UnlockAudioDevice(device_);
        return on;
    }

private:
    std::shared_ptr<const Sound> load(const engine::AudioClip& clip) {
        const std::string file = clip.file.string();
        if (auto it = cache_.find(file); it != cache_.end()) return it->second;
        auto sound = std::make_shared<Sound>();
        if (!clip.empty() && !decode(file, *sound)) {
            engine::log().warning("cannot decode the sound " + clip.path);
            sound->samples.clear();
        }
        cache_.emplace(file, sound);
        return sound;
    }

    SDL_AudioDeviceID device_ = 0;
    Mixer mixer_;
    std::map<std::string, std::shared_ptr<const Sound>> cache_;
};

} // namespace

std::unique_ptr<engine::AudioBackend> openSoundCard(std::string& error) {
    auto card = std::make_unique<SoundCard>();
    if (!card->open(error)) return nullptr;
    return card;
}

} // namespace desktop
