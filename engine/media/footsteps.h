#pragma once
// Footsteps: plays the audio source on its object (a looping clip of steps) while the object walks
// over the ground, and stops it when the object stands still, jumps (a teleport, a level start) or
// the game is paused. It reads only the object's movement, so any walker can carry it.
#include "engine/core/math.h"
#include "engine/core/script.h"

namespace engine {

template <class T> class Binder;
class AudioSource;

class Footsteps : public Script {
public:
    float minSpeed = 1.0f;  // metres a second over the ground at which steps are heard
    float maxSpeed = 15.0f; // faster than this in one frame is a jump, not a walk

    void onStart() override;
    void onEnable() override;
    void onUpdate() override;

    static void bind(Binder<Footsteps>& b);

private:
    AudioSource* steps_ = nullptr; // the object's own, found before the first update
    Vec3 last_{0.0f};
    bool placed_ = false; // last_ holds a position of this activation
    float still_ = 0.0f;  // seconds since it last moved at a walk
};

} // namespace engine
