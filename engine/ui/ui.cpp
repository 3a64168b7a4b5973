#include "engine/ui/ui.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/text_units.h"

namespace engine {

void Image::setFillAmount(float amount) {
    // Kept within 0..1; a value that is not a number reads as 0.
    fill_ = amount >= 1.0f ? 1.0f : (amount > 0.0f ? amount : 0.0f);
}

std::string Text::shownText() const {
    return displayText(text);
}

bool Button::blocked() const {
    for (const Ref<SceneObject>& panel : blockedBy)
        if (panel && panel->activeInHierarchy()) return true;
    return false;
}

bool Button::pressable() const {
    const SceneObject& o = object();
    if (!o.activeInHierarchy() || !enabled() || blocked()) return false;
    const Image* image = o.get<Image>();
    return !image || image->enabled();
}

bool Button::press() {
    if (!pressable()) return false;
    // A binding may change the bindings' owner (load a scene, destroy this object): copy first.
    const auto calls = onClick;
    for (const auto& b : calls) {
        if (!b.call) continue;
        try {
            b.call();
        } catch (...) {
            const SceneObject* target = b.target.get();
            world().noteFault(b.className + " on " + (target ? target->path() : "a destroyed object"),
                              "button press " + b.method);
        }
    }
    return true;
}

} // namespace engine
