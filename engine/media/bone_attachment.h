#pragma once
// BoneAttachment: carries its object with a bone of the skinned figure it is a child of, as a hand
// carries what it holds. The object's authored place and turn are where it sits on the figure in the
// figure's rest pose; every frame it is put where the bone's pose takes that place, as a vertex of
// the bone would be, in the frames a player draws. Without a figure, a bone of that name or an
// animator, or headless, it stays where it is.
#include <string>

#include "engine/core/math.h"
#include "engine/core/script.h"

namespace engine {

template <class T> class Binder;

class BoneAttachment : public Script {
public:
    std::string bone;

    void onCreate() override;
    // After the figure's animator has stepped.
    void onLateUpdate() override;

    static void bind(Binder<BoneAttachment>& b);

private:
    Vec3 restPosition_{0.0f};
    Quat restRotation_ = kIdentityRotation;
};

} // namespace engine
