/*
 * Plays the button click by looking its object up by name on each call, so no reference is kept
 * between calls.
 */
#include "level/click_sound.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/media/audio_source.h"

namespace game {

void playClickSound(engine::World& world) {
    engine::SceneObject* click = world.find("Click");
    // A missing object also leaves source null, so one check covers both cases.
    engine::AudioSource* source = click ? click->get<engine::AudioSource>() : nullptr;
    if (!source) {
        engine::log().warning("Click sound not played: no active object \"Click\" with an audio source");
        return;
    }
    source->play();
}

} // namespace game
