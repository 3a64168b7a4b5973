/*
 * Sends a navigation agent to the player's current position on every update; start separately
 * fetches the model's animator and sets its MoveSet_ID to 1, which onUpdate does not depend on.
 */
#include "level/ai_for_follow.h"

namespace game {

void AIForFollow::onUpdate() {
    Agnet->setDestination(player->position());
}

void AIForFollow::start() {
    animator = followup->get<engine::Animator>();
    animator->setFloat("MoveSet_ID", 1.0f);
}

void AIForFollow::bind(engine::Binder<AIForFollow>& b) {
    b.field("Agnet", &AIForFollow::Agnet)
        .field("player", &AIForFollow::player)
        .field("followup", &AIForFollow::followup)
        .field("animator", &AIForFollow::animator)
        .method("start", &AIForFollow::start);
}

} // namespace game
