/*
 * Maps authored rects with y up into window rectangles with y down, hence the flipped vertical
 * signs.
 */
#include "app/player/ui/layout.h"

#include <algorithm>

namespace player {

float uiScale(glm::vec2 window) {
    // A 1920x720 window gives min(1.5, 1) = 1, so the reference screen still fits.
    return std::max(0.0f, std::min(window.x / kReferenceScreen.x, window.y / kReferenceScreen.y));
}

ScreenRect placeRect(const ScreenRect& parent, const engine::RectTransform& rect, float scale) {
    const glm::vec2 anchor{parent.min.x + rect.anchor.x * parent.size().x,
                           parent.max.y - rect.anchor.y * parent.size().y};
    const glm::vec2 centre = anchor + glm::vec2{rect.position.x, -rect.position.y} * scale;
    // abs keeps min at or below max for a negative size.
    const glm::vec2 half = glm::abs(rect.size) * scale * 0.5f;
    return {centre - half, centre + half};
}

} // namespace player
