#include "app/player/render/camera_select.h"

#include <algorithm>

#include "app/player/scene_walk.h"
#include "engine/media/camera.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/vehicle.h"

namespace player {

std::optional<CameraView> activeCamera(engine::World& world, const engine::SceneObject** chosen) {
    // A vehicle's camera wins outright; then any camera that is not a follow camera; then a follow one.
    const engine::SceneObject* vehicleCamera = nullptr;
    const engine::SceneObject* other = nullptr;
    const engine::SceneObject* follow = nullptr;
    walkActive(world, [&](engine::SceneObject& o) {
        if (!vehicleCamera)
            if (const auto* v = o.get<engine::VehicleController>())
                if (const engine::SceneObject* c = v->camera.get(); c && c->activeInHierarchy())
                    vehicleCamera = c;
        const auto* lens = o.get<engine::Camera>();
        if (lens && !lens->enabled()) return;
        if (o.get<engine::FollowCamera>()) {
            if (!follow) follow = &o;
        } else if (lens && !other) {
            other = &o;
        }
    });
    const engine::SceneObject* best = vehicleCamera ? vehicleCamera : other ? other : follow;
    if (chosen) *chosen = best;
    if (!best) return std::nullopt;
    CameraView view;
    view.position = best->position();
    view.rotation = best->rotation();
    if (const auto* lens = best->get<engine::Camera>()) {
        view.fieldOfView = std::clamp(lens->fieldOfView, 1.0f, 179.0f);
        view.nearClip = std::max(lens->nearClip, 0.001f);
        view.farClip = std::max(lens->farClip, view.nearClip * 2);
    }
    return view;
}

} // namespace player
