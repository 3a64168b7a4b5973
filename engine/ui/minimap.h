#pragma once
// The minimap: markers carried by world objects, shown and hidden by the game, and the map display
// (a UI object) that draws the shown markers of active objects around a centre object (the player).
// The desktop player draws what `MapDisplay::blips` gives; headless nothing is drawn.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

template <class T> class Binder;
class World;

class MinimapMarker : public Component {
public:
    glm::vec4 colour{1.0f, 0.8f, 0.1f, 1.0f};
    void show() { shown_ = true; }
    void hide() { shown_ = false; }
    bool shown() const { return shown_; }
    // Shown, and its object active in the hierarchy.
    bool visible() const;
    static void bind(Binder<MinimapMarker>& b);

private:
    bool shown_ = false;
};

// A marker as the map draws it: its place relative to the centre, -1..1 on each axis at the map's
// range (x right, y forward in world axes), and its colour.
struct MapBlip {
    glm::vec2 at;
    glm::vec4 colour;
};

class MapDisplay : public Component {
public:
    float range = 60.0f;     // world units from the map's centre to its edge
    Ref<SceneObject> centre; // none: the world origin
    // The visible markers of the loaded scene and the persistent root within range, in scene order.
    std::vector<MapBlip> blips(World& world) const;
    static void bind(Binder<MapDisplay>& b);
};

} // namespace engine
