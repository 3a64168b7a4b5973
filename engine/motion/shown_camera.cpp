// The shown camera: the choice among the cameras that are on, and the projection onto the view.
#include "engine/motion/shown_camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/media/camera.h"
#include "engine/media/model_component.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/vehicle.h"
#include "engine/services/settings.h"

namespace engine {

namespace {
// One slot per kind of camera. Each slot keeps the first match met, so a single walk over the
// scenes is enough and the ranking waits until the walk is done.
struct Candidates {
    const SceneObject* vehicle = nullptr;
    const SceneObject* other = nullptr;
    const SceneObject* follow = nullptr;
};

// Visits a parent before its children, so "first" means depth-first order. An inactive or
// destroyed object ends the walk for everything below it too.
void look(const SceneObject& o, Candidates& found) {
    if (!o.activeInHierarchy() || o.destroyed()) return;
    // The slot takes the object the controller names, not the vehicle itself. If that object is
    // missing or inactive, the slot stays open for a later vehicle.
    if (!found.vehicle)
        if (const auto* v = o.get<VehicleController>())
            if (const SceneObject* c = v->camera.get(); c && c->activeInHierarchy()) found.vehicle = c;
    const auto* lens = o.get<Camera>();
    // An object with no Camera passes, so a FollowCamera can count on its own, while a disabled
    // Camera rules its object out of both slots below.
    if (!lens || lens->enabled()) {
        if (o.get<FollowCamera>()) {
            if (!found.follow) found.follow = &o;
        } else if (lens && !found.other) {
            found.other = &o;
        }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) look(o.child(i), found);
}
} // namespace

const SceneObject* shownCamera(World& world) {
    Candidates found;
    // The current scene may be null. Being walked first, it wins over the persistent scene within
    // the same slot.
    for (Scene* scene : {world.currentScene(), &world.persistentScene()}) {
        if (!scene) continue;
        for (std::size_t i = 0; i < scene->rootCount(); ++i) look(scene->root(i), found);
    }
    return found.vehicle ? found.vehicle : found.other ? found.other : found.follow;
}

const SceneObject* trailedBody(World& world, const SceneObject& camera) {
    if (const auto* follow = camera.get<FollowCamera>()) return follow->followed();
    for (Script* s : world.scripts())
        if (auto* car = dynamic_cast<VehicleController*>(s);
            car && car->driving() && car->camera.get() == &camera)
            return &car->object();
    return nullptr;
}

bool turnShownCamera(World& world, glm::vec2 dragFraction, float yawDegrees) {
    const SceneObject* shown = shownCamera(world);
    if (!shown) return false;
    // The player's camera settings: how far a drag turns it, and which way an upward drag tilts it.
    Settings& settings = world.settings();
    dragFraction *= settings.cameraSensitivity();
    yawDegrees *= settings.cameraSensitivity();
    // Only the drag's tilt is flipped; yawDegrees is left as it is.
    if (settings.invertCamera()) dragFraction.y = -dragFraction.y;
    if (auto* follow = shown->get<FollowCamera>()) {
        follow->drag(dragFraction);
        follow->turn(yawDegrees, 0.0f);
        return true;
    }
    for (Script* s : world.scripts())
        if (auto* car = dynamic_cast<VehicleController*>(s);
            car && car->driving() && car->camera.get() == shown) {
            // lookAbout takes a single drag, so the yaw is folded into its horizontal part: 10
            // degrees adds 0.05.
            car->lookAbout(dragFraction + glm::vec2{yawDegrees / 200.0f, 0.0f});
            return true;
        }
    return false;
}

std::optional<glm::vec2> viewPoint(const SceneObject& camera, const Vec3& point, glm::vec2 viewSize) {
    // The conjugate of a unit rotation is its inverse, so this turns the offset from the camera
    // into the camera's own axes.
    return lensPoint(lensOf(camera), glm::conjugate(camera.rotation()) * (point - camera.position()),
                     viewSize);
}

namespace {
// Grows one rectangle round all the boxes: (0.1, 0.2)-(0.3, 0.5) joined with (0.25, 0.1)-(0.6,
// 0.4) gives (0.1, 0.1)-(0.6, 0.5). Gaps between boxes therefore count as covered, and overlaps
// count once.
void unite(const SceneObject& o, const Lens& lens, float aspect, const Mat4& eyeFromWorld,
           std::optional<ViewRect>& all) {
    if (!o.activeInHierarchy()) return;
    if (const Model* m = o.get<Model>(); m && m->enabled() && m->asset)
        if (const auto r = lensBox(lens, aspect, eyeFromWorld * o.localToWorld(),
                                   m->asset->header().boundsMin, m->asset->header().boundsMax))
            all = all ? ViewRect{glm::min(all->min, r->min), glm::max(all->max, r->max)} : *r;
    for (std::size_t i = 0; i < o.childCount(); ++i) unite(o.child(i), lens, aspect, eyeFromWorld, all);
}
} // namespace

float viewCover(const SceneObject& camera, const SceneObject& object, float aspect) {
    // The right-hand factor acts first: move the camera to the origin, then undo its rotation.
    const Mat4 eyeFromWorld =
        glm::mat4_cast(glm::conjugate(camera.rotation())) * glm::translate(Mat4(1.0f), -camera.position());
    std::optional<ViewRect> all;
    unite(object, lensOf(camera), aspect, eyeFromWorld, all);
    return all ? all->area() : 0.0f;
}

} // namespace engine
