// The spring arm: the cast that pulls the camera in, its easing out, and the fading of hiders.
#include "engine/motion/spring_arm.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/media/camera.h"
#include "engine/media/model_component.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace engine {

namespace {

bool isSelfOrBelow(const SceneObject& o, const SceneObject* above) {
    for (const SceneObject* at = &o; at; at = at->parent())
        if (at == above) return true;
    return false;
}

bool inside(const Vec3& p, const Vec3& lo, const Vec3& hi) {
    return glm::all(glm::greaterThanEqual(p, lo)) && glm::all(glm::lessThanEqual(p, hi));
}

// Whether the segment from `a` to `b` passes through the box from `lo` to `hi` (slab test).
bool crosses(const Vec3& a, const Vec3& b, const Vec3& lo, const Vec3& hi) {
    float enter = 0.0f, leave = 1.0f;
    const Vec3 d = b - a;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-8f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        float t0 = (lo[i] - a[i]) / d[i], t1 = (hi[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}
} // namespace

void setFadeBelow(SceneObject& o, float fade) {
    o.setFade(fade);
    for (std::size_t i = 0; i < o.childCount(); ++i) setFadeBelow(o.child(i), fade);
}

// How far from `from` towards `to` the camera's sphere goes before it meets a solid. A head that
// brushes a solid (the body sliding along a wall) has the sphere overlap it at the start, whichever
// way it goes: then a line says whether the way leads into the solid or away from it.
float SpringArm::clearLength(Physics& physics, const Vec3& from, const Vec3& to, float probeFraction,
                             const SceneObject* ignore) {
    const float length = glm::distance(from, to);
    const float free = length * probeFraction;
    if (free >= probeRadius) return free;
    return std::max(free, length * physics.cast(from, to, 0.0f, ignore).fraction - probeRadius);
}

// Along the arm only: an arm that rises over a wall's top, clear of it by the camera's size, looks
// down over it into the room.
float SpringArm::reach(Physics& physics, const Vec3& pivot, const Vec3& direction, float wanted,
                       const SceneObject* ignore) {
    const Vec3 end = pivot + direction * wanted;
    return clearLength(physics, pivot, end, physics.cast(pivot, end, probeRadius, ignore).fraction, ignore);
}

Vec3 SpringArm::place(Physics& physics, const Vec3& pivot, const Vec3& direction, float wanted, float dt,
                      const SceneObject* ignore) {
    return place(pivot, direction, reach(physics, pivot, direction, wanted, ignore), dt);
}

Vec3 SpringArm::place(const Vec3& pivot, const Vec3& direction, float reach, float dt) {
    const float clear = std::max(minLength, reach);
    if (length_ < 0.0f || clear <= length_)
        length_ = clear; // in at once: the camera never sits behind a wall
    else
        length_ += (clear - length_) * (1.0f - std::exp(-extendRate * dt));
    return pivot + direction * length_;
}

Vec3 SpringArm::snap(Physics& physics, const Vec3& pivot, const Vec3& direction, float wanted,
                     const SceneObject* ignore) {
    return snap(pivot, direction, reach(physics, pivot, direction, wanted, ignore));
}

Vec3 SpringArm::snap(const Vec3& pivot, const Vec3& direction, float reach) {
    length_ = std::max(minLength, reach);
    return pivot + direction * length_;
}

void SpringArm::markHiding(SceneObject& o, float alpha) {
    auto it =
        std::find_if(faded_.begin(), faded_.end(), [&](const Faded& f) { return f.object.get() == &o; });
    if (it == faded_.end()) {
        faded_.push_back({Ref<SceneObject>(&o), true, alpha});
    } else {
        it->alpha = it->hidingNow ? std::min(it->alpha, alpha) : alpha;
        it->hidingNow = true;
    }
}

void SpringArm::findModels(World& world) {
    Scene* scene = world.currentScene();
    const std::size_t roots = scene ? scene->rootCount() : 0;
    if (scene == modelsOf_ && roots == modelRoots_ && !modelGone_) return;
    modelGone_ = false;
    modelsOf_ = scene;
    modelRoots_ = roots;
    models_.clear();
    const auto collect = [this](auto& self, SceneObject& o) -> void {
        if (o.destroyed()) return;
        if (const Model* m = o.get<Model>()) models_.push_back({Ref<SceneObject>(&o), m});
        for (std::size_t i = 0; i < o.childCount(); ++i) self(self, o.child(i));
    };
    for (Scene* s : {scene, &world.persistentScene()})
        if (s)
            for (std::size_t i = 0; i < s->rootCount(); ++i) collect(collect, s->root(i));
    for (SceneModel& entry : models_) measure(entry, entry.object->localToWorld());
    nextMeasured_ = 0;
    modelsInTheWay_.clear();
    framesToModelLook_ = 0;
}

void SpringArm::measure(SceneModel& entry, const Mat4& toWorld) {
    const Vec3 &lo = entry.model->asset ? entry.model->asset->header().boundsMin : Vec3(0.0f),
               &hi = entry.model->asset ? entry.model->asset->header().boundsMax : Vec3(0.0f);
    entry.centre = Vec3(toWorld * glm::vec4(0.5f * (lo + hi), 1.0f));
    const float grow = std::max(
        {glm::length(Vec3(toWorld[0])), glm::length(Vec3(toWorld[1])), glm::length(Vec3(toWorld[2]))});
    entry.radius = 0.5f * glm::length(hi - lo) * grow;
}

void SpringArm::markModelsInTheWay(const Vec3& camera, const Vec3& seen, const SceneObject* ignore,
                                   const View* view) {
    // Measuring every model's place each frame would cost more than the rest of the frame: a quarter
    // of them are measured at each look, in turn, and a sphere up to four looks old is tested with
    // room for a fast mover (the bus, the car) to have come that far.
    constexpr std::size_t measuredInTurn = 4;
    constexpr float movedSinceMeasured = 2.5f;
    modelsInTheWay_.clear();
    if (!models_.empty()) {
        const std::size_t count = (models_.size() + measuredInTurn - 1) / measuredInTurn;
        for (std::size_t k = 0; k < count; ++k) {
            SceneModel& entry = models_[nextMeasured_++ % models_.size()];
            if (SceneObject* o = entry.object.get()) measure(entry, o->localToWorld());
        }
    }
    const Vec3 along = seen - camera;
    const auto nearSightLine = [&](const SceneModel& entry, float room) {
        const float t = std::clamp(
            glm::dot(entry.centre - camera, along) / std::max(glm::dot(along, along), 1e-8f), 0.0f, 1.0f);
        return glm::distance(entry.centre, camera + along * t) <= entry.radius + nearModel + room;
    };
    for (SceneModel& entry : models_) {
        SceneObject* o = entry.object.get();
        modelGone_ = modelGone_ || !o;
        if (!o) continue;
        const Model& m = *entry.model;
        if (!m.asset || !nearSightLine(entry, movedSinceMeasured)) continue;
        if (!o->activeInHierarchy() || !m.enabled() || isSelfOrBelow(*o, ignore)) continue;
        const Mat4 toWorld = o->localToWorld();
        measure(entry, toWorld);
        if (!nearSightLine(entry, 0.0f)) continue;
        const Vec3 &lo = m.asset->header().boundsMin, &hi = m.asset->header().boundsMax;
        // In the model's own space, where its bounds are a box.
        const Mat4 toLocal = glm::inverse(toWorld);
        const Vec3 eye{toLocal * glm::vec4(camera, 1.0f)}, target{toLocal * glm::vec4(seen, 1.0f)};
        // From inside (a bus the camera backed into) even a faded shell would tint the whole view;
        // one just beside the camera (a figure at the bus window) would fill half of it.
        if (inside(target, lo, hi)) {
            // around the body: a floor, a shelter, a room
        } else if (inside(eye, lo, hi)) {
            modelsInTheWay_.push_back({Ref<SceneObject>(o), insideAlpha});
        } else if (view && crowds(*view, camera, entry, toWorld)) {
            modelsInTheWay_.push_back({Ref<SceneObject>(o), heldAlpha});
        } else if (inside(eye, lo - Vec3(nearModel), hi + Vec3(nearModel)) || crosses(eye, target, lo, hi)) {
            modelsInTheWay_.push_back({Ref<SceneObject>(o), fadedAlpha});
        }
    }
}

// A prop (not a figure, not a building) close beside the camera that fills much of the view: a tree's
// crown over the way, which even faded would tint a third of it.
bool SpringArm::crowds(const View& view, const Vec3& camera, const SceneModel& entry,
                       const Mat4& toWorld) const {
    constexpr float kProp = 4.0f; // as propsInFront: a larger model is the place itself
    const Model& m = *entry.model;
    if (entry.radius > kProp || m.animator()) return false;
    const Vec3 &lo = m.asset->header().boundsMin, &hi = m.asset->header().boundsMax;
    if (glm::distance(entry.centre, camera) - entry.radius > crowdWithin) return false;
    const Mat4 eyeFromWorld =
        glm::mat4_cast(glm::conjugate(view.rotation)) * glm::translate(Mat4(1.0f), -camera);
    const auto outline = lensBox(*view.lens, view.aspect, eyeFromWorld * toWorld, lo, hi);
    return outline && outline->area() >= crowdCover;
}

void SpringArm::fadeHiders(World& world, const Vec3& camera, const Vec3& seen, const SceneObject* ignore,
                           float dt, const View* view) {
    for (Faded& f : faded_) f.hidingNow = false;
    Physics& physics = world.physics();
    physics.castAll(camera, seen, 0.0f, ignore, hits_);
    // And what stands right at the camera: a door leaf beside it would fill half the view.
    physics.solidsNear(camera, nearCamera, ignore, hits_);
    for (Collider* c : hits_) markHiding(c->object(), fadedAlpha);
    findModels(world);
    // Models are looked at every few frames: their fade eases in over many more, so the pause never
    // shows, and the look is the costliest part of the camera's frame.
    constexpr int lookAtModelsEvery = 4;
    if (framesToModelLook_-- <= 0) {
        framesToModelLook_ = lookAtModelsEvery - 1;
        markModelsInTheWay(camera, seen, ignore, view);
    }
    for (const Hider& h : modelsInTheWay_)
        if (SceneObject* o = h.object.get()) markHiding(*o, h.alpha);
    for (const Ref<SceneObject>& held : heldProps_)
        if (SceneObject* o = held.get()) markHiding(*o, heldAlpha);
    // Towards faded while hiding, back to opaque after; gone from the list once opaque again.
    const float step = std::min(1.0f, 6.0f * dt);
    for (Faded& f : faded_) {
        SceneObject* o = f.object.get();
        if (!o) continue;
        const float target = f.hidingNow ? f.alpha : 1.0f;
        const float now = o->fade() + (target - o->fade()) * step;
        setFadeBelow(*o, std::abs(now - target) < 0.01f ? target : now);
    }
    std::erase_if(faded_,
                  [](const Faded& f) { return !f.object || (!f.hidingNow && f.object->fade() >= 1.0f); });
}

// For each prop, rays through a grid over the rectangle round its outline, each reaching a little
// past `seen`: the share of them that meet its box is the share of the rectangle it covers. (The
// rectangle alone round a tall post seen from close by takes in much of the view beside it, and
// rays over the whole view slip past a thin post.)
float SpringArm::propsInFront(World& world, const Vec3& camera, const Quat& rotation, const Lens& lens,
                              float aspect, const Vec3& seen, const SceneObject* ignore) {
    constexpr float kProp = 4.0f; // a larger model is the place itself: a building, the ground, a room
    constexpr int kColumns = 32, kRows = 12;
    findModels(world);
    constexpr float kBeyond = 3.0f; // a prop this far beyond `seen` still stands across the view
    const float seenAt = glm::distance(camera, seen) + kBeyond;
    const Mat4 eyeFromWorld = glm::mat4_cast(glm::conjugate(rotation)) * glm::translate(Mat4(1.0f), -camera);
    const float tanY = std::tan(glm::radians(shownFieldOfView(lens, aspect)) * 0.5f), tanX = tanY * aspect;
    props_.clear();
    float cover = 0.0f;
    for (SceneModel& entry : models_) {
        SceneObject* o = entry.object.get();
        if (!o || !entry.model->asset || !o->activeInHierarchy() || !entry.model->enabled()) continue;
        const Mat4 toWorld = o->localToWorld();
        measure(entry, toWorld);
        if (entry.radius > kProp || glm::distance(entry.centre, camera) >= seenAt) continue;
        if (isSelfOrBelow(*o, ignore)) continue;
        const Mat4 toLocal = glm::inverse(toWorld);
        const Vec3 &lo = entry.model->asset->header().boundsMin, &hi = entry.model->asset->header().boundsMax;
        if (inside(Vec3(toLocal * glm::vec4(seen, 1.0f)), lo - Vec3(0.3f), hi + Vec3(0.3f)))
            continue; // what the body stands in or beside
        const auto outline = lensBox(lens, aspect, eyeFromWorld * toWorld, lo, hi);
        if (!outline) continue;
        const Vec3 eye{toLocal * glm::vec4(camera, 1.0f)};
        int met = 0;
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                const glm::vec2 at = glm::mix(outline->min, outline->max,
                                              glm::vec2((static_cast<float>(column) + 0.5f) / kColumns,
                                                        (static_cast<float>(row) + 0.5f) / kRows));
                const Vec3 ray{(2.0f * at.x - 1.0f) * tanX, (1.0f - 2.0f * at.y) * tanY, 1.0f};
                const Vec3 end = camera + rotation * glm::normalize(ray) * seenAt;
                met += crosses(eye, Vec3(toLocal * glm::vec4(end, 1.0f)), lo, hi);
            }
        if (met == 0) continue;
        props_.push_back(o);
        cover += outline->area() * static_cast<float>(met) / (kColumns * kRows);
    }
    return cover;
}

void SpringArm::holdPropsFaded() {
    heldProps_.clear();
    for (SceneObject* o : props_) heldProps_.emplace_back(o);
}

void SpringArm::clearFades() {
    for (Faded& f : faded_)
        if (SceneObject* o = f.object.get()) setFadeBelow(*o, 1.0f);
    faded_.clear();
    modelsInTheWay_.clear();
    heldProps_.clear();
}

} // namespace engine
