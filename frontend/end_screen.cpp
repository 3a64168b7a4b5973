#include "frontend/end_screen.h"

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "level/click_sound.h"

namespace game {

bool EndScreen::show(engine::World& world) {
    engine::Scene* scene = world.currentScene();
    engine::SceneObject* panel = scene ? scene->findPath("Canvas/EndScreen") : nullptr;
    if (!panel) return false;
    panel->setActive(true);
    return true;
}

void EndScreen::PlayAgainBtnFun() {
    playClickSound(world());
    world().loadScene(world().currentSceneIndex());
}

void EndScreen::bind(engine::Binder<EndScreen>& b) {
    b.method("PlayAgainBtnFun", &EndScreen::PlayAgainBtnFun);
}

} // namespace game
