#pragma once
// The navigation bake: builds a scene's navigation mesh with Recast from its walkable geometry and
// the settings (the walls kept one cell away), as the NavMesh the engine reads. Used by the bake
// tool and by tests that bake scenes made in code.
#include <optional>
#include <string>

#include "engine/motion/nav_geometry.h"
#include "engine/motion/nav_mesh.h"

namespace navbake {

// The mesh, stamped with the hash of the geometry and settings; none when nothing walkable is left
// (`why` says what failed).
std::optional<engine::NavMesh> bake(const engine::NavGeometry& geometry, const engine::NavSettings& settings,
                                    std::string* why = nullptr);

} // namespace navbake
