#pragma once
// ForArrowDirection: lays an arrow model (tip along its own -X, top along its own +Z) between two
// points at a given height. Nothing in the game calls TransformArrow.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace game {

class ForArrowDirection : public engine::Script {
public:
    engine::Ref<engine::SceneObject> arrow;

    static void bind(engine::Binder<ForArrowDirection>& b);

private:
    friend struct ForArrowDirectionProbe; // the geometry test
    void TransformArrow(engine::Vec3 start, engine::Vec3 end, float height);
};

} // namespace game
