// The director's sequences away from home: the bus ride, the ragging, talking with the crush, the
// dance bar, the pool dance, seeing the crush and the classroom. The bus ride is the only one that
// moves something: the school bus, with the cut-scene camera riding on it.
#include "engine/core/world.h"
#include "engine/motion/tween.h"
#include "level/game_controller_script.h"

namespace game {

// The waits are fixed and do not watch the tween: the bus has 12 s to cover about 305 units, from
// local z 185.2491 to -120. A longer path or a lower speed needs a longer wait.
engine::Sequence GameControllerScript::BusSceneIenu() {
    co_await wait(1.5);
    chosen(busModels).setActive(false);
    world().tweens().moveLocal(*schoolBus, engine::TweenSpec{.to = {.x = 233.4f, .y = -26.81f, .z = -120.0f},
                                                             .speed = 30.0f,
                                                             .ease = engine::Ease::Linear,
                                                             .loop = engine::Loop::Once});
    co_await wait(12.0);
    // Undoes the parenting made by BusCutSceneFun. This has to come before the bus is hidden and
    // moved back, or the camera would be carried along with it.
    mainCamera->setParent(nullptr, true);
    mainCamera->setActive(false);
    thirdPersoncamera->setActive(true);
    playerBody().setActive(true);
    pannelShow->complefuun();
    schoolBus->setActive(false);
    // Same x and y as the tween's target, with z back at the start of the ride, so the next ride
    // covers the same path.
    schoolBus->setLocalPosition(engine::Vec3{233.4f, -26.81f, 185.2491f});
}

// Returns control after ten seconds without calling complefuun, so this scene does not end the
// level.
engine::Sequence GameControllerScript::RaggigIenu() {
    co_await wait(10.0);
    thirdPersoncamera->setActive(true);
    mainCamera->setActive(false);
    chosen(raggingModels).setActive(false);
    playerBody().setActive(true);
}

engine::Sequence GameControllerScript::TalkingIenu() {
    co_await wait(5.0);
    thirdPersoncamera->setActive(true);
    mainCamera->setActive(false);
    playerBody().setActive(true);
    talkingModels->setActive(false);
    // The follower appears in the same step in which the talking models vanish.
    followersModels[0]->setActive(true);
}

engine::Sequence GameControllerScript::DanceIenu() {
    co_await wait(5.0);
    thirdPersoncamera->setActive(true);
    mainCamera->setActive(false);
    playerBody().setActive(true);
    danceBar->setActive(false);
    danceModels->setActive(false);
    // With this camera active, the director's onUpdate swaps the walking controls for the driving
    // ones; no control set is touched here.
    carCamera->setActive(true);
    carModel->setActive(true);
    pannelShow->complefuun();
}

engine::Sequence GameControllerScript::PoolDanceIneu() {
    co_await wait(5.0);
    thirdPersoncamera->setActive(true);
    mainCamera->setActive(false);
    // PoolSceneFun hid this child by index, so the same index must be shown again, whichever
    // character is chosen.
    walkModels->child(0).setActive(true);
    dancePoolmodels->setActive(false);
    pannelShow->complefuun();
}

engine::Sequence GameControllerScript::SeeingCrushIenu() {
    co_await wait(10.0);
    thirdPersoncamera->setActive(true);
    mainCamera->setActive(false);
    chosen(crushModels).setActive(false);
    heartPart->stop();
    heartPart2->stop();
    // Pairs with SeeingCrush, which took the touch canvas away for the ten seconds; without this
    // line the player would get the camera back but no touch controls.
    touchControlsCanvas->setActive(true);
    pannelShow->complefuun();
}

// Reverses each switch made by ClassRoomSceneFun and, like RaggigIenu, leaves the level open.
engine::Sequence GameControllerScript::ClassInIenu() {
    co_await wait(5.0);
    thirdPersoncamera->setActive(true);
    mainCamera->setActive(false);
    playerBody().setActive(true);
    chosen(classInmodels).setActive(false);
}

} // namespace game
