#pragma once
// ParticleSystem: an effect (shower steam, hearts) that is playing or not.
#include "engine/core/component.h"

namespace engine {

class ParticleSystem : public Component {
public:
    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }

private:
    bool playing_ = false;
};

} // namespace engine
