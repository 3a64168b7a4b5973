#pragma once
// CharacterSelection: the character screen. Shows one of the two characters, flips between them and
// remembers the confirmed one for the rest of the run.
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace game {

class CharacterSelection : public engine::Script {
public:
    static int selectednum;

    static void bind(engine::Binder<CharacterSelection>& b);
};

} // namespace game
