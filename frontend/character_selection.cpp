/*
 * Flips two scene objects by their active state and, on confirming, turns that state into
 * selectednum before asking for the play scene. The objects themselves hold which character is on
 * show, so no separate index has to be kept in step with them. Every button handler plays its
 * click before it acts.
 */
#include "frontend/character_selection.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "level/click_sound.h"
#include "state/reset_run.h"

namespace game {

int CharacterSelection::selectednum = 0;
const StartValues characterSelectionStarts(CharacterSelection::selectednum);

void CharacterSelection::onStart() {
    engine::log().info("Banner Adds");
}

// Next and back do the same with two characters: the one not on show comes on.
void CharacterSelection::showTheOtherCharacter() {
    // The else matters: a separate second test would see the character just switched on and flip
    // straight back. With neither active nothing changes.
    if (characters[0]->activeInHierarchy()) {
        characters[1]->setActive(true);
        characters[0]->setActive(false);
    } else if (characters[1]->activeInHierarchy()) {
        characters[0]->setActive(true);
        characters[1]->setActive(false);
    }
}

void CharacterSelection::nextfun() {
    playClickSound(world());
    showTheOtherCharacter();
}

void CharacterSelection::backfun() {
    playClickSound(world());
    showTheOtherCharacter();
}

void CharacterSelection::Selected() {
    playClickSound(world());
    // With neither active, selectednum keeps its earlier value.
    if (characters[0]->activeInHierarchy()) {
        selectednum = 0;
    } else if (characters[1]->activeInHierarchy()) {
        selectednum = 1;
    }
    world().loadScene("GamePlay");
    engine::log().info(std::to_string(selectednum));
}

void CharacterSelection::HOmebtnFun() {
    playClickSound(world());
    world().loadScene("MainMenu");
}

void CharacterSelection::bind(engine::Binder<CharacterSelection>& b) {
    // The handlers index entries 0 and 1 directly, hence the count.
    b.field("characters", &CharacterSelection::characters, engine::Need{.count = 2})
        .method("nextfun", &CharacterSelection::nextfun)
        .method("backfun", &CharacterSelection::backfun)
        .method("Selected", &CharacterSelection::Selected)
        .method("HOmebtnFun", &CharacterSelection::HOmebtnFun)
        .staticField("selectednum", &CharacterSelection::selectednum);
}

} // namespace game
