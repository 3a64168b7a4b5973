#pragma once
// Ref<T>: a handle to a scene object or to a component of one. It reads as none once its object is
// destroyed (or its scene unloaded), so a static that still names an object of an old scene never
// dangles. Scripts hold every reference to scene content as a Ref.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace engine {

class SceneObject;
class Component;

// Shared by an object and every handle to it; the object clears it when it is destroyed.
struct ObjectLife {
    SceneObject* object = nullptr;
};

const std::shared_ptr<ObjectLife>& lifeOf(const SceneObject& object);
const std::shared_ptr<ObjectLife>& lifeOf(const Component& component);

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target) {
        if (target) life_ = lifeOf(*target);
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return life_ && life_->object ? target_ : nullptr; }
    T* operator->() const { return &**this; }
    T& operator*() const {
        T* t = get();
        if (!t) throw std::logic_error("reference to an unset or destroyed scene object");
        return *t;
    }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

private:
    std::shared_ptr<ObjectLife> life_;
    T* target_ = nullptr;
};

} // namespace engine
