/*
 * Swings the door open for the player and shuts it again behind them. An entering collider starts
 * DoorOpenIenu, while onTriggerStay keeps stamping playerLastIn_. The sequence reads that stamp to
 * decide when closing may begin.
 */
#include "level/door_open_triger.h"

#include "engine/core/world.h"
#include "engine/motion/tween.h"

namespace game {

namespace {
constexpr double kLeftDoorwayAfter = 0.1; // s without the player inside: more than a physics step
}

void DoorOpenTriger::onTriggerEnter(engine::Collider& other) {
    DoorOpenIenu(other);
}

void DoorOpenTriger::onTriggerStay(engine::Collider& other) {
    if (other.object().compareTag("Player")) playerLastIn_ = world().time();
}

engine::Sequence DoorOpenTriger::DoorOpenIenu(engine::Ref<engine::Collider> entering) {
    co_await nextFrame();
    // A collider destroyed during that frame counts as not the player.
    if (!entering || !entering->object().compareTag("Player")) co_return;
    // With the solid collider off, the player can pass through the opening; it comes back on as
    // the closing swing starts, not when it ends.
    object().get<engine::MeshCollider>()->setEnabled(false);
    world().tweens().rotateLocal(
        object(), engine::TweenSpec{.to = {.y = -90.0f}, .speed = 100.0f, .ease = engine::Ease::Spring});
    co_await wait(2.0);
    while (world().time() - playerLastIn_ < kLeftDoorwayAfter) co_await nextFrame();
    world().tweens().rotateLocal(
        object(), engine::TweenSpec{.to = {.y = 0.0f}, .speed = 100.0f, .ease = engine::Ease::Spring});
    object().get<engine::MeshCollider>()->setEnabled(true);
}

void DoorOpenTriger::bind(engine::Binder<DoorOpenTriger>&) {}

} // namespace game
