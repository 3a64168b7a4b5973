#pragma once
// LockedLevelHint: a locked level's tile answers a tap. The padlock over it takes the tap (the
// tile's own button stays disabled, as the level selection left it): the tile gives a short shake
// and a line under the tiles says which level unlocks it, for a few seconds. Which tiles can be
// chosen is the level selection's alone; this changes none of it.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/core/sequence.h"
#include "engine/scene/binder.h"
#include "engine/ui/ui.h"

namespace game {

class LockedLevelHint : public engine::Script {
public:
    engine::Ref<engine::Text> line; // its object is shown with the message, then hidden again
    std::vector<engine::Ref<engine::SceneObject>> tiles; // entry i is level i + 1's tile

    // Level `level`'s padlock was tapped.
    void lockedLevelFun(int level);

    static void bind(engine::Binder<LockedLevelHint>& b);

private:
    engine::Sequence shake(engine::Ref<engine::SceneObject> tile);
    engine::Sequence hideLine(int shown);
    int shown_ = 0; // how many messages were shown: only the latest one's timer hides the line
};

} // namespace game
