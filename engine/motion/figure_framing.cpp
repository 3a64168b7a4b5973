// Framing the figures of a fixed camera's placement on a narrower view than it was made for.
#include "engine/motion/figure_framing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/media/camera.h"
#include "engine/media/model_component.h"

namespace engine {

namespace {
struct Figures {
    const Lens* lens;
    float aspect;
    Mat4 eyeFromWorld;
    Vec3 eye;
    float reach;
    std::vector<ViewRect>* rects;
};

void gather(const SceneObject& o, Figures& f) {
    if (!o.activeInHierarchy()) return;
    if (const Model* m = o.get<Model>(); m && m->enabled() && m->asset && m->animator()) {
        const Mat4 toWorld = o.localToWorld();
        if (glm::distance(Vec3(toWorld[3]), f.eye) <= f.reach)
            if (const auto r = lensBox(*f.lens, f.aspect, f.eyeFromWorld * toWorld,
                                       m->asset->header().boundsMin, m->asset->header().boundsMax))
                f.rects->push_back(*r);
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) gather(o.child(i), f);
}
// Degrees down that give three quarters of the extra height of a view of `aspect` (over one of
// `designAspect`) to what lies below the placement's view and a quarter to what lies above it: the
// sky stays small, and the action, in the middle of the placement's view, stays near the middle
// of the taller one rather than up in its top third. Never so far that the camera's axis looks more
// steeply down than kSteepest.
float tiltFor(const Lens& lens, float aspect, float designAspect, const Quat& placement) {
    constexpr float kSteepest = 75.0f;
    constexpr float kShareBelow = 0.75f;
    const float extra = shownFieldOfView(lens, aspect) - shownFieldOfView(lens, designAspect);
    if (extra <= 0.0f) return 0.0f;
    const Vec3 forward = placement * Vec3(0.0f, 0.0f, 1.0f);
    const float down = glm::degrees(std::asin(std::clamp(-forward.y, -1.0f, 1.0f)));
    return std::clamp((kShareBelow - 0.5f) * extra, 0.0f, std::max(0.0f, kSteepest - down));
}

} // namespace

// The action is the figure nearest the middle of the designed view, with those of about its size
// close beside it: the people farther aside are scenery. It turns only as far as brings them into the
// narrower view, so a placement whose action is in the middle stays as it was made.
float FigureFraming::turnToFigures(const Quat& placement, float aspect) {
    const Lens lens = lensOf(object());
    rects_.clear();
    Figures f{&lens, designAspect, Mat4(1.0f), object().position(), reach, &rects_};
    f.eyeFromWorld = glm::mat4_cast(glm::conjugate(placement)) * glm::translate(Mat4(1.0f), -f.eye);
    for (Scene* scene : {world().currentScene(), &world().persistentScene()})
        if (scene)
            for (std::size_t i = 0; i < scene->rootCount(); ++i) gather(scene->root(i), f);
    if (rects_.empty()) return 0.0f;
    // The figure the placement centred, and those of its size beside it.
    const auto offCentre = [](const ViewRect& r) { return std::abs(0.5f * (r.min.x + r.max.x) - 0.5f); };
    const ViewRect* main = &rects_.front();
    for (const ViewRect& r : rects_)
        if (offCentre(r) < offCentre(*main)) main = &r;
    float left = main->min.x, right = main->max.x;
    for (const ViewRect& r : rects_)
        if (r.area() >= 0.5f * main->area() && r.max.x > main->min.x - 0.25f &&
            r.min.x < main->max.x + 0.25f) {
            left = std::min(left, r.min.x);
            right = std::max(right, r.max.x);
        }
    // From fractions of the designed view's width to degrees off its axis, and the half width of
    // the narrower view in degrees, less a margin.
    const float tanX = std::tan(glm::radians(shownFieldOfView(lens, designAspect)) * 0.5f) * designAspect;
    const auto degrees = [&](float x) { return glm::degrees(std::atan((2.0f * x - 1.0f) * tanX)); };
    const float from = degrees(left), to = degrees(right);
    const float half =
        glm::degrees(std::atan(std::tan(glm::radians(shownFieldOfView(lens, aspect)) * 0.5f) * aspect)) -
        3.0f;
    float turn = 0.0f;
    if (to - from > 2.0f * half)
        turn = 0.5f * (from + to); // wider than the view: centred
    else if (to > half)
        turn = to - half;
    else if (from < -half)
        turn = from + half;
    return std::clamp(turn, -maxTurn, maxTurn);
}

void FigureFraming::onLateUpdate() {
    SceneObject& o = object();
    // A camera that the game moves without turning it (one riding along) keeps the placement it was
    // turned from: what was applied here is not taken for a new placement.
    const bool turnedByGame = o.localRotation() != applied_;
    const bool movedByGame = turnedByGame || o.localPosition() != placedAt_;
    if (turnedByGame) placed_ = o.localRotation();
    placedAt_ = o.localPosition();
    const float aspect = world().viewAspect();
    if (!movedByGame && aspect == framedAspect_) return;
    framedAspect_ = aspect;
    applied_ = placed_;
    if (aspect < designAspect * 0.99f) {
        const Quat parent = o.parent() ? o.parent()->rotation() : Quat{1.0f, 0.0f, 0.0f, 0.0f};
        const Quat placement = parent * placed_;
        // About the world's up, so that the horizon stays level.
        const float turn = turnToFigures(placement, aspect);
        const Vec3 up = glm::conjugate(placement) * Vec3(0.0f, 1.0f, 0.0f);
        applied_ = glm::normalize(placed_ * glm::angleAxis(glm::radians(turn), up));
        // The taller view's extra height goes mostly below what the placement showed, not into the
        // sky above it: it tilts down. About its own right-hand axis, which the turn kept level.
        const Lens lens = lensOf(o);
        const float tilt =
            tiltFor(lens, aspect, designAspect, placement * glm::angleAxis(glm::radians(turn), up));
        applied_ = glm::normalize(applied_ * glm::angleAxis(glm::radians(tilt), Vec3(1.0f, 0.0f, 0.0f)));
    }
    o.setLocalRotation(applied_);
    applied_ = o.localRotation(); // as stored, so that the next frame's comparison holds
}

} // namespace engine
