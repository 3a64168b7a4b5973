#pragma once
// Walks the objects that are active in the hierarchy, in scene order: the loaded scene first, then
// the persistent root. An inactive object's subtree is skipped whole. The callback must not add or
// remove objects (the player only reads the scene while it draws).
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace player {

template <class F> void walkActive(engine::SceneObject& object, F& visit) {
    if (!object.activeInHierarchy() || object.destroyed()) return;
    visit(object);
    for (std::size_t i = 0; i < object.childCount(); ++i) walkActive(object.child(i), visit);
}

template <class F> void walkActive(engine::World& world, F&& visit) {
    for (engine::Scene* scene : {world.currentScene(), &world.persistentScene()}) {
        if (!scene) continue;
        for (std::size_t i = 0; i < scene->rootCount(); ++i) walkActive(scene->root(i), visit);
    }
}

} // namespace player
