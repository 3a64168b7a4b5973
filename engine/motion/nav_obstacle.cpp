// The footprint of a person that paths steer round.
#include "engine/motion/nav_obstacle.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/motion/navigation.h"
#include "engine/physics/collider.h"

namespace engine {

NavObstacle::~NavObstacle() {
    if (world_) world_->navigation().removeObstacle(*this);
}

void NavObstacle::onAttach() {
    world_ = &object().world();
    world_->navigation().addObstacle(*this);
}

bool NavObstacle::footprint(Vec3& centre, float& radius) const {
    // Most people are in a cut scene that is not playing: the cheap test first.
    if (!object().activeInHierarchy()) return false;
    const auto& components = object().components();
    for (; seen_ < components.size(); ++seen_)
        if (const auto* collider = dynamic_cast<const Collider*>(components[seen_].get()))
            colliders_.push_back(collider);
    for (const Collider* solid : colliders_) {
        if (solid->isTrigger || !solid->participating()) continue;
        const Bounds b = solid->bounds();
        centre = Vec3{(b.min.x + b.max.x) * 0.5f, b.min.y, (b.min.z + b.max.z) * 0.5f};
        radius = 0.5f * std::max(b.max.x - b.min.x, b.max.z - b.min.z);
        return true;
    }
    return false;
}

} // namespace engine
