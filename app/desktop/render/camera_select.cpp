/*
 * Picks the camera the view is drawn from in one walk over the active objects, then turns that
 * object's place and its lens into a CameraView, with the lens values forced into a usable range.
 */
#include "app/desktop/render/camera_select.h"

#include <algorithm>

#include "app/desktop/scene_walk.h"
#include "engine/media/camera.h"

namespace desktop {

int cameraRank(const engine::SceneObject&) {
    return 2;
}

std::optional<CameraView> activeCamera(engine::World& world, const engine::SceneObject** chosen) {
    const engine::SceneObject* best = nullptr;
    int bestRank = 0;
    walkActive(world, [&](engine::SceneObject& o) {
        const auto* camera = o.get<engine::Camera>();
        if (!camera || !camera->enabled()) return;
        const int rank = cameraRank(o);
        // Strictly greater, so the first object met keeps its place among equals.
        if (rank > bestRank) {
            best = &o;
            bestRank = rank;
        }
    });
    if (chosen) *chosen = best;
    if (!best) return std::nullopt;
    const auto& lens = *best->get<engine::Camera>();
    CameraView view;
    view.position = best->position();
    view.rotation = best->rotation();
    view.fieldOfView = std::clamp(lens.fieldOfView, 1.0f, 179.0f);
    view.nearClip = std::max(lens.nearClip, 0.001f);
    // Keeps the far plane beyond the near one: a near clip of 0.001 gives a far clip of at least
    // 0.002.
    view.farClip = std::max(lens.farClip, view.nearClip * 2);
    return view;
}

} // namespace desktop
