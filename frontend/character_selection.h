#pragma once
// CharacterSelection: the character screen. Shows one of the two characters, flips between them and
// remembers the confirmed one in selectednum for the rest of the run. The models on show are scene
// content; the screen never restores them from selectednum.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace game {

class CharacterSelection : public engine::Script {
public:
    static int selectednum;

    std::vector<engine::Ref<engine::SceneObject>> characters; // entries 0 and 1 are the two characters

    void onStart() override;

    void nextfun();
    void backfun();
    void Selected();
    void HOmebtnFun();

    static void bind(engine::Binder<CharacterSelection>& b);

private:
    void showTheOtherCharacter();
};

} // namespace game
