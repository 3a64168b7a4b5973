/*
 * Creates a scene's root objects and looks objects up by path. New roots become active at once in
 * a running scene; in one still being built they wait until the world starts it.
 */
#include "engine/core/scene.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

namespace {
int nextSceneId = 1; // 0 is the persistent root
}

// Each load gets a fresh id, even of the same scene, so dropping the sequences of one load leaves
// the next alone.
Scene::Scene(World& world, std::string name, int buildIndex)
    : world_(&world), name_(std::move(name)), buildIndex_(buildIndex),
      id_(buildIndex < 0 ? 0 : nextSceneId++) {}

Scene::~Scene() = default;

SceneObject& Scene::createRoot(std::string name) {
    auto owned = std::make_unique<SceneObject>(*world_, std::move(name));
    SceneObject& o = *owned;
    o.scene_ = this;
    roots_.push_back(std::move(owned));
    world_->activationChanged(o);
    return o;
}

// "Canvas/LevelPanel" gives "Canvas" among the roots, then "LevelPanel" among its children. Only
// the first match on each level is followed; an empty path gives none, and inactive objects are
// found too.
SceneObject* Scene::findPath(std::string_view path) const {
    const SceneObject* at = nullptr;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        if (!at) {
            for (const auto& r : roots_)
                if (r->name() == part) {
                    next = r.get();
                    break;
                }
        } else {
            for (std::size_t i = 0; i < at->childCount(); ++i)
                if (at->child(i).name() == part) {
                    next = &at->child(i);
                    break;
                }
        }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

} // namespace engine
