#pragma once
// The audio system: where audio sources send their sound. It hands each play to a backend when one
// is installed (the desktop player's, through the sound card); without one (headless) it keeps only
// the state: a started voice plays until it is stopped. It knows nothing of scene objects.
#include <memory>
#include <vector>

#include "engine/media/audio_source.h"

namespace engine {

// A voice: one play of a clip, 0 for none.
using AudioVoice = int;

// What a voice belongs to, for the player's two volume settings.
enum class AudioChannel { Sound, Music };

// What makes sound. Every call comes from the main thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts `voice` at the beginning of the clip. Priority 0 is the most important, 255 the least.
    virtual void start(AudioVoice voice, const AudioClip& clip, bool loop, float volume, int priority) = 0;
    virtual void stop(AudioVoice voice) = 0;
    // False once a voice that does not loop has come to the end of its clip.
    virtual bool playing(AudioVoice voice) const = 0;
    // Changes a playing voice's volume and pitch (a rate: 2 plays an octave higher and twice as
    // fast). A backend that cannot ignores it.
    virtual void tune(AudioVoice /*voice*/, float /*volume*/, float /*pitch*/) {}
};

class AudioSystem {
public:
    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Installs (or, with none, removes) the backend; voices already started keep their state only.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return backend_.get(); }

    // Volume is clamped to 0..1 and priority to 0..255 on the way to the backend; the backend gets
    // the volume times its channel's gain.
    AudioVoice start(const AudioClip& clip, bool loop, float volume, int priority, float pitch = 1.0f,
                     AudioChannel channel = AudioChannel::Sound);
    void stop(AudioVoice voice);
    // Volume clamped as at the start, pitch to kMinPitch..kMaxPitch.
    void tune(AudioVoice voice, float volume, float pitch);
    static constexpr float kMinPitch = 0.25f, kMaxPitch = 4.0f;
    bool playing(AudioVoice voice) const;
    // A channel's gain (0..1, the player's volume setting): the voices playing on it change at once.
    void setGain(AudioChannel channel, float gain);
    float gain(AudioChannel channel) const { return gains_[static_cast<int>(channel)]; }
    // Voices started and not stopped, for tests and the inspector.
    int voiceCount() const { return static_cast<int>(voices_.size()); }

private:
    std::unique_ptr<AudioBackend> backend_;
    struct Playing {
        AudioVoice voice;
        AudioChannel channel;
        float volume; // as the source asked, before the channel's gain
        float pitch;
    };
    Playing* find(AudioVoice voice);
    void send(const Playing& playing);
    std::vector<Playing> voices_;
    float gains_[2] = {1.0f, 1.0f};
    AudioVoice next_ = 1;
};

} // namespace engine
