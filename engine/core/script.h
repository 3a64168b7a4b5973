#pragma once
// Script: the base of every scene script, the game's and the engine packages' alike. The world calls
// its hooks in the lifecycle contract of the design (created, enabled/disabled, start, update, late
// update, trigger enter/stay/exit); a script overrides the ones it needs.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/sequence.h"

namespace engine {

class Collider;

class Script : public Component {
public:
    // Once, when the object is first active in the hierarchy.
    virtual void onCreate() {}
    // Each time the object becomes active / inactive in the hierarchy.
    virtual void onEnable() {}
    virtual void onDisable() {}
    // Once, before the first frame update the script takes part in.
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onLateUpdate() {}
    // From physics steps, with the other collider of the pair.
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}

    bool created() const { return created_; }
    bool started() const { return started_; }

protected:
    // For sequences: `co_await wait(0.5f);`, `co_await nextFrame();`.
    WaitAwaiter wait(double seconds) const;
    WaitAwaiter nextFrame() const;

private:
    friend class World;
    bool created_ = false;
    bool started_ = false;
    bool enabledNow_ = false; // its last call of the pair was onEnable: onDisable goes only after one
    long enabledFrame_ = -1;  // the frame in which the object last became active
    std::uint64_t order_ = 0; // when it was added to the world: the order the frame's passes keep
};

} // namespace engine
