/*
 * Packs the place, rotation and lens of the camera the engine chose into a view for the renderer.
 */
#include "app/player/render/camera_select.h"

#include "engine/core/object.h"
#include "engine/media/camera.h"
#include "engine/motion/shown_camera.h"

namespace player {

std::optional<CameraView> activeCamera(engine::World& world, const engine::SceneObject** chosen) {
    const engine::SceneObject* best = engine::shownCamera(world);
    // Set before the early return, so the caller gets null when there is no camera.
    if (chosen) *chosen = best;
    if (!best) return std::nullopt;
    CameraView view;
    view.position = best->position();
    view.rotation = best->rotation();
    view.lens = engine::lensOf(*best);
    return view;
}

} // namespace player
