/*
 * Keeps a stick position and hands it out only while its panel can take input. Setting stores the
 * stick whether live or not; reading applies the live test at each call, and the scene walk
 * gathers the joysticks that pass that same test.
 */
#include "engine/input/joystick.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

bool Joystick::live() const {
    if (!object().activeInHierarchy() || !enabled()) return false;
    for (const Ref<SceneObject>& panel : blockedBy)
        if (panel && panel->activeInHierarchy()) return false;
    return true;
}

glm::vec2 Joystick::value() const {
    return live() ? stick_ : glm::vec2{0.0f};
}

void Joystick::set(glm::vec2 stick) {
    if (!std::isfinite(stick.x) || !std::isfinite(stick.y)) stick = glm::vec2{0.0f};
    const float length = glm::length(stick);
    // Only longer sticks are scaled, keeping their direction: (3, 4) has length 5 and becomes
    // (0.6, 0.8).
    stick_ = length > 1.0f ? stick / length : stick;
}

namespace {
void collectLive(SceneObject& o, std::vector<Joystick*>& out) {
    if (!o.activeInHierarchy()) return;
    for (Joystick* j : o.getAll<Joystick>())
        if (j->live()) out.push_back(j);
    for (std::size_t i = 0; i < o.childCount(); ++i) collectLive(o.child(i), out);
}
} // namespace

std::vector<Joystick*> liveJoysticks(World& world) {
    std::vector<Joystick*> out;
    for (Scene* scene : {world.currentScene(), &world.persistentScene()}) {
        if (!scene) continue;
        for (std::size_t i = 0; i < scene->rootCount(); ++i) collectLive(scene->root(i), out);
    }
    return out;
}

} // namespace engine
