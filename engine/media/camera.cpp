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

// The box's edges are cut at the near clip, so that a box beside or around the eye still has an
// outline: what lies behind the eye is left out, and a corner at the near clip lands far out, as a
// box that reaches past the view's sides does.
std::optional<ViewRect> lensBox(const Lens& lens, float aspect, const Mat4& eyeFromBox, const Vec3& lo,
                                const Vec3& hi) {
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] =
            Vec3(eyeFromBox * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1.0f));
    const Mat4 projection = lensProjection(lens, aspect);
    glm::vec2 low{1e9f}, high{-1e9f};
    bool any = false;
    const auto add = [&](const Vec3& p) {
        const glm::vec4 clip = projection * glm::vec4(p, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / std::max(clip.w, 1e-6f);
        low = glm::min(low, ndc);
        high = glm::max(high, ndc);
        any = true;
    };
    const float near = lens.nearClip;
    for (int i = 0; i < 8; ++i) {
        if (corners[i].z >= near) add(corners[i]);
        for (const int axis : {1, 2, 4}) { // each edge once, from its lower corner
            if (i & axis) continue;
            const Vec3 &a = corners[i], &b = corners[i | axis];
            if ((a.z < near) != (b.z < near)) add(glm::mix(a, b, (near - a.z) / (b.z - a.z)));
        }
    }
    if (!any) return std::nullopt;
    low = glm::clamp(low, glm::vec2(-1.0f), glm::vec2(1.0f));
    high = glm::clamp(high, glm::vec2(-1.0f), glm::vec2(1.0f));
    if (high.x <= low.x || high.y <= low.y) return std::nullopt;
    // y up in clip space, down on the view
    return ViewRect{{(low.x + 1.0f) * 0.5f, (1.0f - high.y) * 0.5f},
                    {(high.x + 1.0f) * 0.5f, (1.0f - low.y) * 0.5f}};
}

} // namespace engine
