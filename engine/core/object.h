#pragma once
// SceneObject: a node of the scene graph. It owns its children and its components, carries a name,
// a tag, its own active flag and a transform (local position, rotation, scale; world values are
// derived through the parent chain and kept until this object or one above it moves). Lifecycle
// calls to scripts go through the World.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

class Scene;
class Script;
class World;

class SceneObject {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return *world_; }
    Scene* scene() const { return scene_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    // --- activity -------------------------------------------------------------------------------
    bool activeSelf() const { return activeSelf_; }
    // True when this object and every object above it are active (and its scene is running).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs the created / enabled / disabled calls of every script below at once.
    void setActive(bool active);
    bool destroyed() const { return destroyed_; }

    // --- hierarchy ------------------------------------------------------------------------------
    SceneObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    // The child at `index`; throws std::out_of_range past the end.
    SceneObject& child(std::size_t index) const;
    // Creates a child at the end of the children (inactive scenes build their content this way).
    SceneObject& createChild(std::string name);
    // Moves this object under `parent` (none: the scene root), keeping its world placement when asked.
    void setParent(SceneObject* parent, bool keepWorldPlacement = true);
    // Path from the scene root, "Canvas/LevelPanel/Button3".
    std::string path() const;
    // The first object below this one (depth first, this one excluded) with that name, or none.
    SceneObject* findChild(std::string_view name) const;

    // --- transform ------------------------------------------------------------------------------
    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        moved();
    }
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& r) {
        localRotation_ = glm::normalize(r);
        moved();
    }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        moved();
    }
    Vec3 localEulerAngles() const { return eulerDegrees(localRotation_); }
    void setLocalEulerAngles(const Vec3& degrees) {
        localRotation_ = fromEulerDegrees(degrees);
        moved();
    }

    Vec3 position() const;
    void setPosition(const Vec3& world);
    const Quat& rotation() const;
    void setRotation(const Quat& world);
    Vec3 eulerAngles() const { return eulerDegrees(rotation()); }
    const Mat4& localToWorld() const;
    // Its inverse, worked out again only when the placement changed.
    const Mat4& worldToLocal() const;
    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
    // Changes whenever the world placement may have: the same number means that neither this object
    // nor any above it moved or changed parent since (what is measured from the placement keys on it).
    std::uint64_t placementVersion() const {
        if (worldStale_) refreshWorld();
        return worldVersion_;
    }

    // Asks this object to tell the world whenever its placement changes - its transform or its
    // parent - until it is destroyed (see World::takeMovedObjects). Objects below it move with it
    // without a report of their own. The physics asks this of the objects holding static colliders.
    void reportMoves() { reportsMoves_ = true; }
    bool reportsMoves() const { return reportsMoves_; }

    // How opaque the renderer draws this object, 0..1 (1: as authored). A camera that would have the
    // body it follows hidden behind this object lowers it while that lasts.
    float fade() const { return fade_; }
    void setFade(float fade) { fade_ = fade; }

    // --- components -----------------------------------------------------------------------------
    template <class T, class... Args> T& add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& c = *owned;
        attach(std::move(owned));
        return c;
    }
    // The first component of type T (or derived from it), or none.
    template <class T> T* get() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The components that are scripts, in the same order.
    const std::vector<Script*>& scripts() const { return scripts_; }

    const std::shared_ptr<ObjectLife>& life() const { return life_; }

private:
    friend class World;
    friend class Scene;
    void attach(std::unique_ptr<Component> component);
    void setSceneRecursive(Scene* scene);
    // Tells every component at and below this object that the chain of parents above it changed.
    void parentChanged();
    void moved() {
        if (!worldStale_) markWorldStale();
        if (reportsMoves_ && !moveReported_) reportMove();
    }
    void reportMove();
    void markWorldStale();
    void refreshWorld() const;

    World* world_;
    Scene* scene_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool reportsMoves_ = false;
    bool moveReported_ = false; // listed in the world's moved objects
    float fade_ = 1.0f;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Script*> scripts_; // the components that are scripts, in order
    Vec3 localPosition_{0.0f};
    Quat localRotation_ = kIdentityRotation;
    Vec3 localScale_{1.0f};
    // The world placement as last worked out; stale from a move of this object or one above it
    // until next asked for. A fresh object has a fresh parent, so marking stops at a stale one.
    mutable Mat4 worldMatrix_{1.0f};
    mutable Quat worldRotation_ = kIdentityRotation;
    mutable bool worldStale_ = true;
    mutable std::uint64_t worldVersion_ = 0; // counts the times the placement was worked out
    mutable Mat4 worldInverse_{1.0f};
    mutable std::uint64_t worldInverseAt_ = 0; // the placement version worldInverse_ is of
    std::shared_ptr<ObjectLife> life_;
};

} // namespace engine
