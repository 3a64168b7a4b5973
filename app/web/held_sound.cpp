/*
 * Puts a recording stage in front of the mixer. While holding_ is set, start, stop and tune append
 * to calls_, and playing answers from started_; letGo replays the list and switches to plain
 * forwarding. Nothing sets holding_ again, so the switch happens once.
 */
#include "app/web/held_sound.h"

namespace web {

void HeldSound::letGo() {
    // A second call ends here, so nothing is replayed twice.
    if (!holding_) return;
    holding_ = false;
    for (const Call& c : calls_) switch (c.kind) {
        case Call::Kind::Start:
            mixer_->start(c.voice, c.clip, c.loop, c.volume, c.priority);
            break;
        case Call::Kind::Stop:
            mixer_->stop(c.voice);
            break;
        case Call::Kind::Tune:
            mixer_->tune(c.voice, c.volume, c.pitch);
            break;
        }
    calls_.clear();
    started_.clear();
}

void HeldSound::start(engine::AudioVoice voice, const engine::AudioClip& clip, bool loop, float volume,
                      int priority) {
    if (!holding_) return mixer_->start(voice, clip, loop, volume, priority);
    calls_.push_back({Call::Kind::Start, voice, clip, loop, volume, 1.0f, priority});
    started_.insert(voice);
}

void HeldSound::stop(engine::AudioVoice voice) {
    if (!holding_) return mixer_->stop(voice);
    calls_.push_back({.kind = Call::Kind::Stop, .voice = voice});
    // Only the answer of playing changes: after start 5, stop 5, the set is empty but both calls
    // are still replayed.
    started_.erase(voice);
}

// As the mixer answers before it has mixed anything: a started voice plays until it is stopped.
bool HeldSound::playing(engine::AudioVoice voice) const {
    return holding_ ? started_.count(voice) > 0 : mixer_->playing(voice);
}

void HeldSound::tune(engine::AudioVoice voice, float volume, float pitch) {
    if (!holding_) return mixer_->tune(voice, volume, pitch);
    calls_.push_back({.kind = Call::Kind::Tune, .voice = voice, .volume = volume, .pitch = pitch});
}

} // namespace web
