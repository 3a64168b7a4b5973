#pragma once
// EndScreen: where the game ends in the browser. A page cannot close itself, so a player that cannot
// quit (the browser's) shows this panel when the game asks to quit, instead of a dead screen: it
// thanks the player and says the progress is kept, the music and the banner stop, and Play again
// starts the music
// and the scene it was left from anew (the main menu; the consent screen if the player declined
// there). The desktop quits.
#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace engine {
class World;
}

namespace game {

class EndScreen : public engine::Script {
public:
    // Shows the current scene's end screen ("Canvas/EndScreen"); false when the scene has none.
    static bool show(engine::World& world);

    void PlayAgainBtnFun();

    static void bind(engine::Binder<EndScreen>& b);
};

} // namespace game
