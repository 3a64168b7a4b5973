// SDL audio: a device whose callback pulls the player's mix.
#include "app/desktop/platform/audio.h"

#include <SDL.h>

#include "app/player/audio/mixer.h"

namespace desktop {
namespace {

constexpr int kRate = 48000;

class SoundCard : public player::Mixer {
public:
    SoundCard() : Mixer(kRate) {}
    // The device stops (and its thread with it) before the mixer goes.
    ~SoundCard() override {
        if (device_) SDL_CloseAudioDevice(device_);
        if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        // Set as soon as the subsystem is up, so the destructor shuts it down even when no device
        // opens afterwards.
        started_ = true;
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = [](void* user, Uint8* stream, int bytes) {
            // SDL counts bytes and the mixer counts stereo frames of two 4-byte floats: 8192 bytes
            // make 8192 / 8 = 1024 frames.
            static_cast<SoundCard*>(user)->pull(reinterpret_cast<float*>(stream),
                                                static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
        };
        want.userdata = this;
        SDL_AudioSpec have{};
        // The final 0 allows no change of format, so SDL converts if the hardware differs and the
        // callback can rely on float stereo at kRate.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device_) {
            error = SDL_GetError();
            return false;
        }
        // SDL opens devices paused; the callback starts running only from here.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

private:
    SDL_AudioDeviceID device_ = 0;
    bool started_ = false;
};

} // namespace

std::unique_ptr<engine::AudioBackend> openSoundCard(std::string& error) {
    auto card = std::make_unique<SoundCard>();
    // On failure, dropping `card` runs its destructor, which releases whatever open() had
    // acquired.
    if (!card->open(error)) return nullptr;
    return card;
}

} // namespace desktop
