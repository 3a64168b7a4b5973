#pragma once
// ButtonBinding: one call a button makes when pressed, an operation of a script (or component) on an
// object. The scene loader resolves a button's `onClick` list into these through the binder; the UI
// only runs them.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/ref.h"

namespace engine {

class SceneObject;

struct ButtonBinding {
    Ref<SceneObject> target;
    std::string className;
    std::string method;
    std::optional<int> argument;
    std::function<void()> call; // set by whoever resolved the binding (the scene loader)
};

} // namespace engine
