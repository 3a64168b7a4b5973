#pragma once
// WideLayout: a panel laid out as one column for an upright or a 16:9 view, rearranged on a view
// wider than `fromAspect` (a phone held sideways), where the column would fill nearly all of the
// screen's height: there the panel takes `wideSize` and each of `parts` the position of the same
// entry of `widePositions` (side by side columns); on a narrower view the scene's own rects come
// back. It looks at the view's shape only while the panel is open.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"
#include "engine/ui/ui.h"

namespace game {

class WideLayout : public engine::Script {
public:
    engine::Ref<engine::RectTransform> panel;
    glm::vec2 wideSize{0.0f};
    std::vector<engine::Ref<engine::RectTransform>> parts;
    std::vector<glm::vec2> widePositions; // entry k for parts[k]
    float fromAspect = 1.9f;

    void onStart() override;
    void onUpdate() override;
    static void bind(engine::Binder<WideLayout>& b);

private:
    void arrange(bool wide);

    glm::vec2 size_{0.0f};             // the panel's size as the scene authored it
    std::vector<glm::vec2> positions_; // the parts' positions as authored
    int wide_ = -1;                    // the arrangement applied: 0 column, 1 wide, -1 none yet
};

} // namespace game
