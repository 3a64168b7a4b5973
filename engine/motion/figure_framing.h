#pragma once
// FigureFraming: a fixed camera (the cut-scene camera at its spots) was placed for a landscape view;
// on a narrower one (a phone held upright) it would cut off figures that stood towards a side. Each
// time it is placed anew, or the view changes its shape, it turns by heading (the horizon level) as
// far as brings into view the main figures (animated models) that its placement shows on a view of
// `designAspect`. A taller view already shows all that the designed one did from top to bottom, and
// more: it tilts down so that most of the extra shows the ground the scene plays on rather than the
// sky, while the action stays near the middle. On
// a view as wide as that it keeps its placement as given. It works in late update, after the game
// has placed it; headless and drawn alike.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/script.h"
#include "engine/media/camera.h"

namespace engine {

template <class T> class Binder;

class FigureFraming : public Script {
public:
    float designAspect = 16.0f / 9.0f; // the view shape its placements were made for
    float maxTurn = 30.0f;             // degrees, the most it turns from a placement
    float reach = 40.0f;               // figures farther off than this are scenery

    void onLateUpdate() override;

    static void bind(Binder<FigureFraming>& b);

private:
    // Degrees to the right that bring the main figures shown from `placement` into a view of `aspect`.
    float turnToFigures(const Quat& placement, float aspect);

    Quat placed_{1.0f, 0.0f, 0.0f, 0.0f};  // the local rotation the game gave it
    Quat applied_{1.0f, 0.0f, 0.0f, 0.0f}; // the local rotation last set here
    Vec3 placedAt_{0.0f};
    float framedAspect_ = 0.0f; // the view shape applied_ was worked out for; 0: none yet
    std::vector<ViewRect> rects_;
};

} // namespace engine
