/*
 * Keeps a tree of scene objects in which each parent owns its children, and works out world
 * placements from local ones on demand. A change to a transform only marks the object and those
 * below it stale; the next read of a matrix or rotation refreshes the parent chain first, then the
 * object itself. Changes to the tree or to the active flag are passed to the World once the links
 * are in place, and so are new scripts.
 */
#include "engine/core/object.h"

#include <stdexcept>

#include "engine/core/scene.h"
#include "engine/core/script.h"
#include "engine/core/world.h"

namespace engine {

const std::shared_ptr<ObjectLife>& lifeOf(const SceneObject& object) {
    return object.life();
}
const std::shared_ptr<ObjectLife>& lifeOf(const Component& component) {
    return component.object().life();
}

World& Component::world() const {
    return object_->world();
}

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), life_(std::make_shared<ObjectLife>(ObjectLife{this})) {}

// The life record is cleared before children and components go, so whatever looks this object up
// through it during their destructors finds null. The world's moved list holds raw pointers, hence
// the erase first.
SceneObject::~SceneObject() {
    if (moveReported_) std::erase(world_->moved_, this);
    life_->object = nullptr;
    children_.clear();
    components_.clear();
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    world_->activationChanged(*this);
}

SceneObject& SceneObject::child(std::size_t index) const {
    if (index >= children_.size())
        throw std::out_of_range("'" + path() + "' has no child " + std::to_string(index));
    return *children_[index];
}

SceneObject& SceneObject::createChild(std::string name) {
    auto owned = std::make_unique<SceneObject>(*world_, std::move(name));
    SceneObject& c = *owned;
    c.parent_ = this;
    c.scene_ = scene_;
    children_.push_back(std::move(owned));
    world_->activationChanged(c);
    return c;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPlacement) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so both the object and anything below it are
    // refused before any link changes.
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) throw std::invalid_argument("'" + path() + "' cannot become a child of itself");
    // Read while the old parent is still linked; after the move the same calls would answer for
    // the new one.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();

    // Take ownership out of the old place...
    std::unique_ptr<SceneObject> self;
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == this) {
            // Holding the pointer here keeps the object alive when its emptied slot is erased.
            self = std::move(*it);
            from.erase(it);
            break;
        }
    // ...and into the new one.
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(self));
        if (parent->scene_ != scene_) setSceneRecursive(parent->scene_);
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    if (keepWorldPlacement) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
    moved();
    parentChanged();
    world_->activationChanged(*this);
}

void SceneObject::reportMove() {
    moveReported_ = true;
    world_->moved_.push_back(this);
}

void SceneObject::setSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->setSceneRecursive(scene);
}

void SceneObject::parentChanged() {
    for (auto& c : components_) c->onParentChanged();
    for (auto& c : children_) c->parentChanged();
}

std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

// A whole branch is searched before the next sibling, so a grandchild under the first child wins
// over a direct second child of the same name.
SceneObject* SceneObject::findChild(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (SceneObject* found = c->findChild(name)) return found;
    }
    return nullptr;
}

// A stale child ends the descent because everything below it is stale already: refreshing any
// object refreshes its parents first.
void SceneObject::markWorldStale() {
    worldStale_ = true;
    for (auto& c : children_)
        if (!c->worldStale_) c->markWorldStale();
}

void SceneObject::refreshWorld() const {
    // Translation * rotation * scale, written out: the rotation's columns scaled, the position last.
    Mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = glm::vec4(localPosition_, 1.0f);
    worldMatrix_ = parent_ ? parent_->localToWorld() * local : local;
    // Multiplied from quaternions rather than taken from the matrix, which also carries scale.
    worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
    worldStale_ = false;
    ++worldVersion_;
}

const Mat4& SceneObject::localToWorld() const {
    if (worldStale_) refreshWorld();
    return worldMatrix_;
}

const Mat4& SceneObject::worldToLocal() const {
    // Asking for the version refreshes worldMatrix_ before it is inverted. The first refresh makes
    // the version 1, so the initial 0 never matches.
    if (const std::uint64_t version = placementVersion(); worldInverseAt_ != version) {
        worldInverse_ = glm::inverse(worldMatrix_);
        worldInverseAt_ = version;
    }
    return worldInverse_;
}

Vec3 SceneObject::position() const {
    return parent_ ? Vec3(parent_->localToWorld() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

void SceneObject::setPosition(const Vec3& world) {
    // Under an unrotated parent at x 10 with scale 2, world x 14 becomes local x 2.
    localPosition_ = parent_ ? Vec3(parent_->worldToLocal() * glm::vec4(world, 1.0f)) : world;
    moved();
}

const Quat& SceneObject::rotation() const {
    if (worldStale_) refreshWorld();
    return worldRotation_;
}

void SceneObject::setRotation(const Quat& world) {
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world);
    moved();
}

void SceneObject::attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    Component& c = *component;
    components_.push_back(std::move(component));
    // The component is already owned and knows its object here; a script is registered with the
    // world only after this call.
    c.onAttach();
    if (auto* script = dynamic_cast<Script*>(&c)) {
        scripts_.push_back(script);
        world_->registerScript(*script);
    }
}

} // namespace engine
