#include "engine/ui/ui.h"

#include "engine/core/object.h"

namespace engine {

bool Button::pressable() const {
    const SceneObject& o = object();
    if (!o.activeInHierarchy() || !enabled()) return false;
    const Image* image = o.get<Image>();
    return !image || image->enabled();
}

bool Button::press() {
    if (!pressable()) return false;
    // A binding may change the bindings' owner (load a scene, destroy this object): copy first.
    const auto calls = onClick;
    for (const auto& b : calls)
        if (b.call) b.call();
    return true;
}

} // namespace engine
