#pragma once
// ParticleSystem: an effect (shower steam, hearts) that is playing or not. The desktop player draws
// a playing one's particles in its colour; headless it keeps the state only.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T> class Binder;

class ParticleSystem : public Component {
public:
    glm::vec4 colour{1.0f};
    float rate = 20.0f; // particles a second, for the desktop player

    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }

    static void bind(Binder<ParticleSystem>& b);

private:
    bool playing_ = false;
};

} // namespace engine
