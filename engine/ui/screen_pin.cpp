#include "engine/ui/screen_pin.h"

#include <algorithm>
#include <cmath>

namespace engine {

PinPlacement placePin(const Vec3& point, const PinEye& eye, glm::vec2 size, glm::vec2 roomMin,
                      glm::vec2 roomMax) {
    PinPlacement out;
    const Vec3 p = glm::inverse(eye.rotation) * (point - eye.position); // in the eye's axes, +z ahead
    out.distance = glm::length(p);
    // The room's middle and half extents; edge icons go out from the middle along the point's side.
    const glm::vec2 middle = (roomMin + roomMax) * 0.5f;
    const glm::vec2 inner = glm::max((roomMax - roomMin) * 0.5f, glm::vec2{0.0f});
    const std::optional<glm::vec2> at = lensPoint(eye.lens, p, size);
    if (at && std::abs(at->x - middle.x) <= inner.x && std::abs(at->y - middle.y) <= inner.y) {
        out.at = *at;
        out.inView = true;
        return out;
    }
    // Off screen or behind: towards its projection, or along the point's side of the eye (straight
    // behind reads as below).
    glm::vec2 d = at ? *at - middle : glm::vec2{p.x, -p.y};
    if (glm::length(d) < 1e-3f) d = {0.0f, 1.0f};
    d = glm::normalize(d);
    const float reach =
        std::min(d.x != 0.0f ? inner.x / std::abs(d.x) : 1e9f, d.y != 0.0f ? inner.y / std::abs(d.y) : 1e9f);
    out.at = middle + d * reach;
    out.toward = d;
    return out;
}

} // namespace engine
