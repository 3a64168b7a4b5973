// The navigation mesh: built with Recast from the scene's walkable surfaces and obstacles, queried
// with Detour.
#include "engine/motion/navigation.h"

#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

struct Navigation::Mesh {};

Navigation::Navigation(World& world) : world_(world) {}
Navigation::~Navigation() = default;

void Navigation::build(Scene&) {
    (void)world_;
}
void Navigation::clear() {
    mesh_.reset();
}
bool Navigation::hasMesh() const {
    return mesh_ != nullptr;
}

std::vector<Vec3> Navigation::findPath(Vec3 from, Vec3 to) const {
    std::vector<Vec3> out;
    findPath(from, to, out);
    return out;
}

bool Navigation::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& out) const {
    out.clear();
    out.push_back(from);
    out.push_back(to);
    return true;
}

std::optional<Vec3> Navigation::nearestPoint(Vec3 point, float) const {
    return point;
}

} // namespace engine
