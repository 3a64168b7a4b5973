#pragma once
// DoorOpenTriger: on the door's own object, beside its trigger volume and its solid mesh collider.
// The player walking in swings the door to -90 degrees about its hinge and closes it 2 s later, or
// once the player has left the doorway: a door shut on a player still in it kept them on its wrong
// side, pushing against the leaf inside its volume, where no new entry could open it again.
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/core/sequence.h"
#include "engine/physics/collider.h"
#include "engine/scene/binder.h"

namespace game {

class DoorOpenTriger : public engine::Script {
public:
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;

    static void bind(engine::Binder<DoorOpenTriger>& b);

private:
    // One per entering collider, keeping that collider for its whole run.
    engine::Sequence DoorOpenIenu(engine::Ref<engine::Collider> entering);
    double playerLastIn_ = -1.0; // world time of the last physics step that found the player inside
};

} // namespace game
