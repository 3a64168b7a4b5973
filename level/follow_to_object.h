#pragma once
// FollowToObject: keeps its object at a fixed world-space offset from a target, taken before the first
// frame, and turned to face the target with the world's up.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace game {

class FollowToObject : public engine::Script {
public:
    engine::Ref<engine::SceneObject> mTarget;
    engine::Vec3 offSets{0.0f}; // own world position minus the target's, overwritten before the first frame

    void onStart() override;
    void onUpdate() override;

    static void bind(engine::Binder<FollowToObject>& b);
};

} // namespace game
