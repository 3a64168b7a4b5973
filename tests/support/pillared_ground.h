// The navigation bench's and tests' open ground: a square `side` metres wide with a 1 x 1 m pillar
// every 4 m, so that paths across it pass many polygons.
#pragma once

#include "engine/motion/nav_geometry.h"

namespace testsupport {

inline engine::NavGeometry pillaredGround(float side) {
    engine::NavGeometry g;
    const glm::mat3 axes{1.0f};
    g.walkable.box({0, 0, 0}, axes, {side * 0.5f, 0.0f, side * 0.5f});
    for (float x = -side * 0.5f + 4.0f; x < side * 0.5f - 1.0f; x += 4.0f)
        for (float z = -side * 0.5f + 4.0f; z < side * 0.5f - 1.0f; z += 4.0f)
            g.obstacles.box({x, 1.0f, z}, axes, {0.5f, 1.0f, 0.5f});
    return g;
}

} // namespace testsupport
