/*
 * Turns a camera's raw fields into a bounded lens and projects points through it. Drawing and
 * lensPoint() share lensProjection(), which widens the field of view on narrow views.
 */
#include "engine/media/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"
#include "engine/scene/binder.h"

namespace engine {

Lens Camera::lens() const {
    Lens out;
    out.fieldOfView = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1.0f, 179.0f) : 60.0f;
    out.nearClip = std::isfinite(nearClip) ? std::max(nearClip, 0.001f) : 0.1f;
    // Uses the near clip settled above: near 600 with far 1000 gives far 1200, so the depth range
    // cannot collapse.
    out.farClip = std::isfinite(farClip) ? std::max(farClip, out.nearClip * 2.0f) : 1000.0f;
    return out;
}

void Camera::bind(Binder<Camera>& b) {
    b.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip);
}

Lens lensOf(const SceneObject& camera) {
    const Camera* c = camera.get<Camera>();
    return c ? c->lens() : Lens{};
}

float shownFieldOfView(const Lens& lens, float aspect) {
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) return lens.fieldOfView;
    // tan(vertical / 2) * aspect = tan(across / 2)
    const float across = 2.0f * std::atan(std::tan(glm::radians(lens.fieldOfView) * 0.5f) * aspect);
    if (glm::degrees(across) >= kLeastAcross) return lens.fieldOfView;
    // At aspect 0.5 a 60 degree lens spans about 32 degrees across, so it is widened to about 98.
    const float widened =
        glm::degrees(2.0f * std::atan(std::tan(glm::radians(kLeastAcross) * 0.5f) / aspect));
    // A lens already above kMostUpright keeps its own angle instead of being narrowed.
    return std::min(widened, std::max(kMostUpright, lens.fieldOfView));
}

Mat4 lensProjection(const Lens& lens, float aspect) {
    return glm::perspectiveLH_NO(glm::radians(shownFieldOfView(lens, aspect)), aspect, lens.nearClip,
                                 lens.farClip);
}

std::optional<glm::vec2> lensPoint(const Lens& lens, const Vec3& eyePoint, glm::vec2 viewSize) {
    // Tested before the division below, since clip.w equals the point's depth.
    if (eyePoint.z < lens.nearClip) return std::nullopt;
    const float aspect = viewSize.y > 0.0f ? viewSize.x / viewSize.y : 1.0f;
    const glm::vec4 clip = lensProjection(lens, aspect) * glm::vec4(eyePoint, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Clip space has y upwards, pixels count downwards, hence the flip.
    return glm::vec2{(ndc.x + 1.0f) * 0.5f * viewSize.x, (1.0f - ndc.y) * 0.5f * viewSize.y};
}

} // namespace engine
