#pragma once
// EngineSound: makes the audio source on its object sound like the engine of a car: the loop's pitch
// and, a little, its volume rise with the car's speed (forwards or backwards), from idle at a
// standstill to the top at the car's top speed.
#include "engine/core/ref.h"
#include "engine/core/script.h"

namespace engine {

template <class T> class Binder;
class AudioSource;
class VehicleController;

class EngineSound : public Script {
public:
    Ref<VehicleController> vehicle;
    float idlePitch = 0.8f;
    float topPitch = 1.9f;
    float idleVolume = 0.35f;
    float topVolume = 0.55f;

    void onStart() override;
    // After the car has moved this frame.
    void onLateUpdate() override;

    static void bind(Binder<EngineSound>& b);

private:
    AudioSource* loop_ = nullptr; // the object's own, found before the first update
};

} // namespace engine
