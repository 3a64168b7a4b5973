#pragma once
// The minimap: markers carried by world objects, shown and hidden by the game, and the map display
// (a UI object) that pictures the town round the player: the ground, roads and buildings (the boxes
// and planes under its `town` object, seen from above), the shown markers of active objects (pinned
// to the rim when out of range), the way to the current marker and the player's heading. It follows what the
// follow camera trails, or the car while it is driven, and turns with the camera in use so that up on the map
// is ahead on the screen. The players draw what `picture` gives; headless nothing is drawn.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

template <class T> class Binder;
class World;
class VehicleController;
class PathGuide;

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

// Places on the map are in map units: the rim is at distance 1 from the centre, x to the right and
// y up the map (ahead, as the camera looks).

// A marker as the map draws it.
struct MapBlip {
    glm::vec2 at;
    glm::vec4 colour;
    bool pinned = false; // out of range: `at` is on the rim, in its direction
};

// A patch of the town (a footprint seen from above), cut to the map's disc; drawn in order.
struct MapArea {
    std::vector<glm::vec2> outline; // convex
    glm::vec4 colour;
};

struct MapPicture {
    std::vector<MapArea> town;
    std::vector<MapBlip> blips;
    std::vector<glm::vec2> route;  // the way to the current marker from the map's centre, cut at the rim
    glm::vec2 heading{0.0f, 1.0f}; // where the followed body (or car) faces, a unit vector
};

class MapDisplay : public Component {
public:
    float range = 60.0f;      // world units from the map's centre to its rim, on foot
    float driveRange = 60.0f; // the same while the car is driven
    Ref<SceneObject> centre;  // the follow camera, or any object; none: the world origin
    Ref<VehicleController> vehicle;
    Ref<SceneObject> town; // none: no town is drawn
    Ref<PathGuide> route;  // the way drawn while it leads the body; none: no way is drawn

    // Where the map is centred and which way is up on it (a horizontal unit vector), and its range.
    struct Frame {
        Vec3 centre{0.0f};
        Vec3 up{0.0f, 0.0f, 1.0f};
        float range = 60.0f;
        const SceneObject* body = nullptr; // what is followed, when anything is
    };
    Frame frame() const;
    // The visible markers of the loaded scene and the persistent root, in scene order.
    std::vector<MapBlip> blips(World& world) const;
    MapPicture picture(World& world) const;
    static void bind(Binder<MapDisplay>& b);
};

} // namespace engine
