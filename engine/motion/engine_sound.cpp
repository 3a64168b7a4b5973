#include "engine/motion/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/media/audio_source.h"
#include "engine/motion/vehicle.h"

namespace engine {

void EngineSound::onStart() {
    loop_ = object().get<AudioSource>();
}

void EngineSound::onLateUpdate() {
    AudioSource* loop = loop_;
    const VehicleController* car = vehicle.get();
    if (!loop || !car) return;
    const float top = std::max(car->maxSpeed, 1e-3f);
    // An engine's note climbs fastest at low speed: the square root of the share of top speed.
    const float share = std::sqrt(std::clamp(std::abs(car->speed()) / top, 0.0f, 1.0f));
    loop->setPitch(idlePitch + (topPitch - idlePitch) * share);
    loop->setVolume(idleVolume + (topVolume - idleVolume) * share);
}

} // namespace engine
