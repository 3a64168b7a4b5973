#include "engine/ui/minimap.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

bool MinimapMarker::visible() const {
    return shown_ && enabled() && object().activeInHierarchy();
}

namespace {
void collect(const SceneObject& o, const Vec3& centre, float range, std::vector<MapBlip>& out) {
    if (!o.activeInHierarchy()) return;
    for (const MinimapMarker* m : o.getAll<MinimapMarker>()) {
        if (!m->visible()) continue;
        const Vec3 offset = o.position() - centre;
        const glm::vec2 at{offset.x / range, offset.z / range};
        if (std::abs(at.x) <= 1.0f && std::abs(at.y) <= 1.0f) out.push_back({at, m->colour});
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) collect(o.child(i), centre, range, out);
}
} // namespace

std::vector<MapBlip> MapDisplay::blips(World& world) const {
    std::vector<MapBlip> out;
    if (!(range > 0.0f)) return out;
    const Vec3 at = centre ? centre->position() : Vec3{0.0f};
    for (Scene* scene : {world.currentScene(), &world.persistentScene()}) {
        if (!scene) continue;
        for (std::size_t i = 0; i < scene->rootCount(); ++i) collect(scene->root(i), at, range, out);
    }
    return out;
}

} // namespace engine
