#pragma once
// The page's sound until its first frame is shown: what the game asks of the mixer is written down
// and done then, in the same order. Decoding the consent screen's music (a whole clip, resampled)
// took tens of milliseconds before the first frame, and nothing can be heard before it anyway: the
// page opens its audio context once the frame is shown.
#include <memory>
#include <set>
#include <vector>

#include "app/player/audio/mixer.h"

namespace web {

class HeldSound : public engine::AudioBackend {
public:
    explicit HeldSound(std::unique_ptr<player::Mixer> mixer) : mixer_(std::move(mixer)) {}

    player::Mixer& mixer() { return *mixer_; }
    // Does what was written down and from then on passes every call straight to the mixer.
    void letGo();

    void start(engine::AudioVoice voice, const engine::AudioClip& clip, bool loop, float volume,
               int priority) override;
    void stop(engine::AudioVoice voice) override;
    bool playing(engine::AudioVoice voice) const override;
    void tune(engine::AudioVoice voice, float volume, float pitch) override;

private:
    struct Call {
        enum class Kind { Start, Stop, Tune } kind;
        engine::AudioVoice voice = 0;
        engine::AudioClip clip;
        bool loop = false;
        float volume = 1.0f;
        float pitch = 1.0f;
        int priority = 128;
    };

    std::unique_ptr<player::Mixer> mixer_;
    bool holding_ = true;
    std::vector<Call> calls_;
    std::set<engine::AudioVoice> started_; // while held: started and not stopped since
};

} // namespace web
