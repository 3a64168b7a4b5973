/*
 * Saves the authored layout at start, then compares the view's aspect with the threshold on each
 * update and rearranges only when the answer changes.
 */
#include "frontend/wide_layout.h"

#include <algorithm>

#include "engine/core/world.h"

namespace game {

void WideLayout::onStart() {
    size_ = panel->size;
    positions_.clear();
    // An empty part still gets an entry, which keeps positions_ in step with parts.
    for (const auto& part : parts) positions_.push_back(part ? part->position : glm::vec2{0.0f});
    onUpdate();
}

void WideLayout::onUpdate() {
    const bool wide = world().viewAspect() > fromAspect;
    // The initial -1 equals neither 0 nor 1, so the first call always arranges.
    if (static_cast<int>(wide) == wide_) return;
    arrange(wide);
}

void WideLayout::arrange(bool wide) {
    wide_ = static_cast<int>(wide);
    panel->size = wide ? wideSize : size_;
    const std::size_t n = std::min({parts.size(), positions_.size(), widePositions.size()});
    for (std::size_t k = 0; k < n; ++k)
        if (engine::RectTransform* part = parts[k].get())
            part->position = wide ? widePositions[k] : positions_[k];
}

void WideLayout::bind(engine::Binder<WideLayout>& b) {
    b.field("panel", &WideLayout::panel)
        .field("wideSize", &WideLayout::wideSize)
        .field("parts", &WideLayout::parts)
        .field("widePositions", &WideLayout::widePositions)
        .field("fromAspect", &WideLayout::fromAspect);
}

} // namespace game
