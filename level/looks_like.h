#pragma once
// LooksLike: a posed figure of a cut scene (or the crush who follows) takes, each time it is shown,
// the look of the chosen character's figure in a per-character group: in the walking bodies, the
// outfit variant the player body wears at that moment (the body itself is hidden for most cut
// scenes, its variants keep their own flags); in another group (the crush by the tree), that
// figure's. So the student is dressed as the player has been playing, and the crush, whom the
// seeing-crush scene shows first, is the same person in every scene.
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace game {

class LooksLike : public engine::Script {
public:
    engine::Ref<engine::SceneObject> group; // a per-character group: child 0 the boy's, 1 the girl's

    void onEnable() override;
    static void bind(engine::Binder<LooksLike>& b);
};

} // namespace game
