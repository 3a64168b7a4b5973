#pragma once
// NavObstacle: marks a solid that paths steer round at run time rather than the bake cutting it out
// of the mesh: a person, who may be moved during a level or shown only in some levels, so that a
// baked hole would close a way where nobody stands. Its footprint is a disc round the solid collider
// on its object; while the object is hidden or the collider switched off it is not in the way.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T> class Binder;
class Collider;

class NavObstacle : public Component {
public:
    ~NavObstacle() override;

    // The footprint now: its centre on the ground and its radius; false while it is not in the way.
    bool footprint(Vec3& centre, float& radius) const;

    static void bind(Binder<NavObstacle>&) {}

protected:
    void onAttach() override;

private:
    World* world_ = nullptr;
    // The colliders among the object's components, in order, found once: components are only ever
    // added to an object, so only those past `seen_` are new.
    mutable std::vector<const Collider*> colliders_;
    mutable std::size_t seen_ = 0;
};

} // namespace engine
