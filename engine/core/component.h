#pragma once
// Component: a part of a scene object (collider, animator, audio source, image, button, script, ...).
// The object owns its components; a component lives exactly as long as its object.
#include <string_view>

namespace engine {

class SceneObject;
class World;

class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    World& world() const;

    // The component's own switch ("enabled" of an image, a button, a collider). Scripts run while
    // their object is active in the hierarchy, whatever this flag says.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

protected:
    // Once, right after the component is put on its object (object() is set from here on). Colliders
    // and moving bodies announce themselves to the physics here.
    virtual void onAttach() {}
    // When the object or one above it moves to another parent (colliders may now belong to another
    // moving body).
    virtual void onParentChanged() {}

private:
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
};

} // namespace engine
