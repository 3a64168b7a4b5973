#pragma once
// The minimap: markers carried by world objects, shown and hidden by the game, and the map display
// (a UI object) that draws the shown markers of active objects around the player.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
template <class T> class Binder;
}

namespace engine {

class MinimapMarker : public Component {
public:
    glm::vec4 colour{1.0f, 0.8f, 0.1f, 1.0f};
    void show() { shown_ = true; }
    void hide() { shown_ = false; }
    bool shown() const { return shown_; }
    static void bind(Binder<MinimapMarker>& b);

private:
    bool shown_ = false;
};

class MapDisplay : public Component {
public:
    float range = 60.0f; // world units from the map's centre to its edge
    static void bind(Binder<MapDisplay>& b);
};

} // namespace engine
