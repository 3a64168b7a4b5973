#pragma once
// Value: one field's content as the registry hands it to the scene loader, the headless runner and the
// inspector. Object and component references are plain pointers here; fields hold them as Refs.
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class SceneObject;
class Component;

struct Value;
using ValueList = std::vector<Value>;

struct Value {
    std::variant<std::monostate, bool, int, float, std::string, glm::vec2, Vec3, glm::vec4, SceneObject*,
                 Component*, ValueList>
        v;

    Value() = default;
    template <class T> Value(T x) : v(std::move(x)) {}
    bool none() const { return std::holds_alternative<std::monostate>(v); }
    template <class T> bool is() const { return std::holds_alternative<T>(v); }
    template <class T> const T& as() const { return std::get<T>(v); }
};

} // namespace engine
