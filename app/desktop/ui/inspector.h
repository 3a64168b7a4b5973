#pragma once
// The inspector (F1): the scene tree with each object's active flags and its components' settings,
// the shared statics, and the last log lines. Everything it shows comes through the class registry.
#include <deque>
#include <string>

#include "engine/core/log.h"

namespace engine {
class Registry;
class World;
class SceneObject;
} // namespace engine

namespace desktop {

class Inspector {
public:
    explicit Inspector(const engine::Registry& registry);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    void toggle() { shown_ = !shown_; }
    bool shown() const { return shown_; }
    // Builds the window for this UI frame when shown.
    void draw(engine::World& world);

private:
    void drawObject(engine::SceneObject& object);

    const engine::Registry& registry_;
    std::deque<engine::LogLine> lines_;
    int sink_ = 0;
    bool shown_ = false;
};

} // namespace desktop
