/*
 * Guards the creation of the music object with a static flag shared by all instances: onCreate
 * returns at once when it is set, otherwise it builds and starts the source and then sets it.
 */
#include "frontend/on_den.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/media/audio_source.h"
#include "state/reset_run.h"

namespace game {

bool OnDen::IsSoundCreated = false;
const StartValues onDenStarts(OnDen::IsSoundCreated);

void OnDen::onCreate() {
    if (IsSoundCreated) return;
    engine::log().info("created");
    engine::SceneObject& soundBG = world().createObject("SoundBG");
    engine::AudioSource& source = soundBG.add<engine::AudioSource>();
    source.playOnAwake = true;
    source.loop = true;
    source.priority = 215;
    source.volume = 0.2f;
    source.music = true; // the player's music volume turns it down, not the sound volume
    // A clip that fails to load becomes an empty one, so the flag is still set below.
    source.clip = engine::loadAudioClip("Sounds/" + SoundName).value_or(engine::AudioClip{});
    source.play();
    world().keepAcrossLoads(soundBG);
    IsSoundCreated = true;
}

void OnDen::bind(engine::Binder<OnDen>& b) {
    b.field("SoundName", &OnDen::SoundName).staticField("IsSoundCreated", &OnDen::IsSoundCreated);
}

} // namespace game
