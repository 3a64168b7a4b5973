#include "engine/media/footsteps.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/media/audio_source.h"
#include "engine/scene/binder.h"

namespace engine {

namespace {
constexpr float kPause = 0.15f; // seconds without moving before the steps stop
}

void Footsteps::onStart() {
    steps_ = object().get<AudioSource>();
}

void Footsteps::onEnable() {
    placed_ = false;
    still_ = 0.0f;
}

void Footsteps::onUpdate() {
    AudioSource* steps = steps_;
    if (!steps) return;
    const Vec3 now = object().position();
    const float step = world().deltaTime();
    bool walking = false;
    if (placed_ && step > 0.0f) {
        const float speed = glm::length(glm::vec2(now.x - last_.x, now.z - last_.z)) / step;
        walking = speed >= minSpeed && speed <= maxSpeed;
    }
    last_ = now;
    placed_ = true;
    // A walker may stand still for a frame between physics steps: the steps stop only after a pause.
    still_ = walking ? 0.0f : still_ + step;
    if (walking && !steps->isPlaying()) steps->play();
    if ((still_ >= kPause || step <= 0.0f) && steps->isPlaying()) steps->stop();
}

void Footsteps::bind(Binder<Footsteps>& b) {
    b.field("minSpeed", &Footsteps::minSpeed).field("maxSpeed", &Footsteps::maxSpeed);
}

} // namespace engine
