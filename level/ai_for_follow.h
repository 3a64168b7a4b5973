#pragma once
// AIForFollow: a companion that walks after the player over the navigation mesh, with a new
// destination every frame. Its public `start` is an ordinary operation that nothing in the game calls.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/media/animator.h"
#include "engine/motion/nav_agent.h"
#include "engine/scene/binder.h"

namespace game {

class AIForFollow : public engine::Script {
public:
    engine::Ref<engine::NavAgent> Agnet;       // the follower's agent
    engine::Ref<engine::SceneObject> player;   // what the follower walks after
    engine::Ref<engine::SceneObject> followup; // the follower's model, whose animator start takes
    engine::Ref<engine::Animator> animator;

    void onUpdate() override;

    void start();

    static void bind(engine::Binder<AIForFollow>& b);
};

} // namespace game
