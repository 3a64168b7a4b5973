// The minimap. Sections: markers, the frame (centre, up, range), blips, the town's picture.
#include "engine/ui/minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/media/shape.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/path_guide.h"
#include "engine/motion/shown_camera.h"
#include "engine/motion/vehicle.h"

namespace engine {

bool MinimapMarker::visible() const {
    return shown_ && enabled() && object().activeInHierarchy();
}

namespace {

// Footprints smaller than this (square metres) are props, not the town.
constexpr float kLeastFootprint = 0.6f;
// The disc the town is cut to, as a polygon.
constexpr int kRimSegments = 48;

glm::vec2 flat(const Vec3& v) {
    return {v.x, v.z};
}

// A horizontal unit vector along v, or `otherwise` when v is (nearly) vertical.
Vec3 horizontal(const Vec3& v, const Vec3& otherwise) {
    const Vec3 h{v.x, 0.0f, v.z};
    const float length = glm::length(h);
    return length > 1e-4f ? h / length : otherwise;
}

} // namespace

// ---- the frame ---------------------------------------------------------------------------------------

MapDisplay::Frame MapDisplay::frame() const {
    Frame f;
    f.range = range;
    if (const VehicleController* car = vehicle.get(); car && car->driving()) {
        f.centre = car->object().position();
        f.body = &car->object();
        const SceneObject* eye = car->camera.get();
        f.up = horizontal(eye ? eye->forward() : car->object().forward(), f.up);
        f.range = driveRange;
        return f;
    }
    const SceneObject* eye = centre.get();
    if (!eye) return f;
    f.centre = eye->position();
    f.up = horizontal(eye->forward(), f.up);
    if (const auto* camera = eye->get<FollowCamera>())
        if (const SceneObject* body = camera->followed()) {
            f.centre = body->position();
            f.body = body;
            // A cut scene hides the body where a level set it up, which may be far from where the
            // scene plays (the club's dance seen round the house): the map shows where its camera is.
            if (!body->activeInHierarchy())
                if (const SceneObject* shown = shownCamera(world()); shown && shown != eye) {
                    f.centre = shown->position();
                    f.up = horizontal(shown->forward(), f.up);
                    f.body = nullptr;
                }
        }
    return f;
}

namespace {

// World xz to map units for a frame: up on the map is the frame's up.
struct MapProjection {
    glm::vec2 centre, up, right;
    float range;
    explicit MapProjection(const MapDisplay::Frame& f)
        : centre(flat(f.centre)), up(flat(f.up)), right{f.up.z, -f.up.x}, range(f.range) {}
    glm::vec2 operator()(glm::vec2 world) const {
        const glm::vec2 d = world - centre;
        return glm::vec2{glm::dot(d, right), glm::dot(d, up)} / range;
    }
    glm::vec2 direction(const Vec3& v) const {
        const glm::vec2 d{glm::dot(flat(v), right), glm::dot(flat(v), up)};
        return glm::length(d) > 1e-4f ? glm::normalize(d) : glm::vec2{0.0f, 1.0f};
    }
};

// ---- blips -------------------------------------------------------------------------------------------

void collectBlips(const SceneObject& o, const MapProjection& map, std::vector<MapBlip>& out) {
    if (!o.activeInHierarchy()) return;
    for (const MinimapMarker* m : o.getAll<MinimapMarker>()) {
        if (!m->visible()) continue;
        MapBlip b{map(flat(o.position())), m->colour, false};
        if (glm::length(b.at) > 1.0f) {
            b.at = glm::normalize(b.at);
            b.pinned = true;
        }
        out.push_back(b);
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) collectBlips(o.child(i), map, out);
}

// ---- the town's picture --------------------------------------------------------------------------

// Sutherland-Hodgman: the part of a convex outline on the inner side of the line a->b (the disc's
// polygon runs counter-clockwise, so its inside is on the left).
std::vector<glm::vec2> clipByEdge(const std::vector<glm::vec2>& in, glm::vec2 a, glm::vec2 b) {
    std::vector<glm::vec2> out;
    const glm::vec2 edge = b - a;
    auto side = [&](glm::vec2 p) { return edge.x * (p.y - a.y) - edge.y * (p.x - a.x); };
    for (std::size_t i = 0; i < in.size(); ++i) {
        const glm::vec2 p = in[i], q = in[(i + 1) % in.size()];
        const float sp = side(p), sq = side(q);
        if (sp >= 0.0f) out.push_back(p);
        if ((sp >= 0.0f) != (sq >= 0.0f)) out.push_back(p + (q - p) * (sp / (sp - sq)));
    }
    return out;
}

std::vector<glm::vec2> clipToDisc(std::vector<glm::vec2> outline) {
    // Wholly inside: nothing to cut.
    if (std::all_of(outline.begin(), outline.end(), [](glm::vec2 p) { return glm::length(p) <= 1.0f; }))
        return outline;
    constexpr float kStep = 6.2831853f / kRimSegments;
    for (int i = 0; i < kRimSegments && !outline.empty(); ++i) {
        const glm::vec2 a{std::cos(kStep * i), std::sin(kStep * i)};
        const glm::vec2 b{std::cos(kStep * (i + 1)), std::sin(kStep * (i + 1))};
        outline = clipByEdge(outline, a, b);
    }
    return outline;
}

struct Footprint {
    float top; // height of its upper face: lower ones are drawn first
    MapArea area;
};

void collectTown(const SceneObject& o, const MapProjection& map, std::vector<Footprint>& out) {
    if (!o.activeInHierarchy()) return;
    if (const Shape* shape = o.get<Shape>();
        shape && shape->enabled() && (shape->kind == ShapeKind::Box || shape->kind == ShapeKind::Plane)) {
        // The box's four upright edges, seen from above (a plane is a box without height).
        const Mat4 model = o.localToWorld();
        const Vec3 s = shape->size * 0.5f;
        auto world = [&](float x, float y, float z) {
            return Vec3(model * glm::vec4(x * s.x, y * s.y, z * s.z, 1.0f));
        };
        std::vector<glm::vec2> outline;
        for (const glm::vec2 corner :
             {glm::vec2{-1, -1}, glm::vec2{1, -1}, glm::vec2{1, 1}, glm::vec2{-1, 1}})
            outline.push_back(map(flat(world(corner.x, 0.0f, corner.y))));
        const glm::vec2 u = outline[1] - outline[0], v = outline[3] - outline[0];
        const float area = std::abs(u.x * v.y - u.y * v.x) * map.range * map.range;
        // A box stood on its end or lying on its side leaves no footprint worth drawing.
        if (area >= kLeastFootprint) {
            if (u.x * v.y - u.y * v.x < 0.0f) std::reverse(outline.begin(), outline.end());
            outline = clipToDisc(std::move(outline));
            const float top = std::max(world(0, 1, 0).y, world(0, -1, 0).y);
            if (outline.size() >= 3) out.push_back({top, {std::move(outline), shape->colour}});
        }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) collectTown(o.child(i), map, out);
}

} // namespace

std::vector<MapBlip> MapDisplay::blips(World& world) const {
    std::vector<MapBlip> out;
    if (!(range > 0.0f)) return out;
    const MapProjection map(frame());
    for (Scene* scene : {world.currentScene(), &world.persistentScene()}) {
        if (!scene) continue;
        for (std::size_t i = 0; i < scene->rootCount(); ++i) collectBlips(scene->root(i), map, out);
    }
    return out;
}

MapPicture MapDisplay::picture(World& world) const {
    MapPicture picture;
    const Frame f = frame();
    if (!(f.range > 0.0f)) return picture;
    const MapProjection map(f);
    if (const SceneObject* root = town.get()) {
        std::vector<Footprint> footprints;
        collectTown(*root, map, footprints);
        std::stable_sort(footprints.begin(), footprints.end(),
                         [](const Footprint& a, const Footprint& b) { return a.top < b.top; });
        for (Footprint& p : footprints) picture.town.push_back(std::move(p.area));
    }
    picture.blips = blips(world);
    if (const PathGuide* way = route.get(); way && way->leads() && way->body() == f.body) {
        // From the body along the way, up to where it leaves the map's disc.
        const std::vector<Vec3>& path = way->path();
        glm::vec2 last = map(flat(f.body->position()));
        picture.route.push_back(last);
        for (std::size_t i = nextCornerIndex(path, f.body->position()); i < path.size(); ++i) {
            const glm::vec2 p = map(flat(path[i]));
            if (glm::length(p) >= 1.0f) {
                // Where the segment crosses the rim: last + t (p - last) at length 1.
                const glm::vec2 d = p - last;
                const float a = glm::dot(d, d), b = 2.0f * glm::dot(last, d), c = glm::dot(last, last) - 1.0f;
                const float t =
                    a > 0.0f ? (-b + std::sqrt(std::max(0.0f, b * b - 4 * a * c))) / (2 * a) : 0.0f;
                picture.route.push_back(last + d * std::clamp(t, 0.0f, 1.0f));
                break;
            }
            picture.route.push_back(p);
            last = p;
        }
    }
    if (f.body) picture.heading = map.direction(f.body->forward());
    return picture;
}

} // namespace engine
