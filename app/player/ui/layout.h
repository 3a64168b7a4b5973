#pragma once
// Where UI rects land on the screen. Rects are authored on a 1280x720 reference screen with y up:
// an anchor of (0, 0) is the parent's lower-left corner and (1, 1) its upper-right one, the position
// moves the rect's centre from the anchor point, and the size is the rect's extent. The screen is
// the root rect; one uniform scale fits the reference screen into the window, so anchored rects
// keep to the window's edges whatever its shape.
#include <glm/glm.hpp>

#include "engine/ui/ui.h"

namespace player {

// Window pixels, y down.
struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 centre() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

inline constexpr glm::vec2 kReferenceScreen{1280.0f, 720.0f};

// Reference pixels to window pixels.
float uiScale(glm::vec2 window);
ScreenRect placeRect(const ScreenRect& parent, const engine::RectTransform& rect, float scale);

} // namespace player
