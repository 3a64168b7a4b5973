#include "frontend/end_screen.h"

#include "ads/ads_sdk.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/media/audio_source.h"
#include "level/click_sound.h"

namespace game {
namespace {

// The music object that OnDen keeps across scene loads, when there is one.
engine::AudioSource* backgroundMusic(engine::World& world) {
    engine::SceneObject* music = world.find("SoundBG");
    return music ? music->get<engine::AudioSource>() : nullptr;
}

} // namespace

bool EndScreen::show(engine::World& world) {
    engine::Scene* scene = world.currentScene();
    engine::SceneObject* panel = scene ? scene->findPath("Canvas/EndScreen") : nullptr;
    if (!panel) return false;
    panel->setActive(true);
    // The player has left: the music stops with the game, and no banner is left over the thanks.
    if (engine::AudioSource* music = backgroundMusic(world)) music->stop();
    if (AdsSDK::instance) AdsSDK::instance->HideBanner();
    return true;
}

void EndScreen::PlayAgainBtnFun() {
    playClickSound(world());
    if (engine::AudioSource* music = backgroundMusic(world())) music->play();
    world().loadScene(world().currentSceneIndex());
}

void EndScreen::bind(engine::Binder<EndScreen>& b) {
    b.method("PlayAgainBtnFun", &EndScreen::PlayAgainBtnFun);
}

} // namespace game
