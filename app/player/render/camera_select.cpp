#include "app/player/render/camera_select.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/media/camera.h"
#include "engine/motion/shown_camera.h"

namespace player {

std::optional<CameraView> activeCamera(engine::World& world, const engine::SceneObject** chosen) {
    const engine::SceneObject* best = engine::shownCamera(world);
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
