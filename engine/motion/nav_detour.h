#pragma once
// Steering a path round the people in the way: the baked mesh knows the walls and the furniture, not
// who stands where now. Each leg of the path that runs into a person's disc gets a corner beside
// the disc, on the side the leg passed (or the other, where a wall is in the way), checked to be
// reachable over the mesh; a person standing at the goal itself is left to the sliding of the body.
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class NavQuery;

// A disc to keep out of: a footprint grown by the walker's radius and a margin.
struct NavDisc {
    Vec3 centre{0.0f};
    float radius = 0.0f;
};

// Inserts corners into `corners` (a path over the mesh of `query`) so that no leg enters a disc;
// legs that cannot be steered round are left as they are.
void steerRound(const NavQuery& query, std::span<const NavDisc> discs, std::vector<Vec3>& corners);

} // namespace engine
