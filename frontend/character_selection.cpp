#include "frontend/character_selection.h"

namespace game {

int CharacterSelection::selectednum = 0;

void CharacterSelection::bind(engine::Binder<CharacterSelection>&) {}

} // namespace game
