#pragma once
// SpringArm: keeps a third-person camera on the near side of the solids between it and what it
// looks at. It casts from the pivot (the body's head) back towards the camera's wanted place, pulls
// the camera in at once when a solid is in the way and lets it out again smoothly, never nearer the
// pivot than its least length; and it fades the solids and the models that still hide the body
// from the camera's final place, or crowd it (SceneObject::fade), restoring them once they no
// longer do (figures and vehicles carry no solid for the cast to meet, but hide the body all the
// same). No allocation once its lists have grown.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Collider;
class Model;
class Physics;
class Scene;
class SceneObject;
struct Lens;
class World;

// Sets the fade of `o` and of everything below it (what it wears and carries).
void setFadeBelow(SceneObject& o, float fade);

class SpringArm {
public:
    float probeRadius = 0.2f; // the camera's own size: it stays this far off a solid
    float minLength = 0.6f;   // nearer, the camera would stand in the head
    float extendRate = 3.0f;  // per second, the easing out once the way is clear
    float fadedAlpha = 0.25f;
    float insideAlpha = 0.05f; // a model the camera stands in
    float heldAlpha = 0.12f;   // a prop held faded across a new placement's view: nearly gone
    float nearCamera = 0.6f;   // solids this close to the camera fade as well
    float nearModel = 1.0f;    // and models this close (a figure's bounds hug it, a wall's do not)
    float crowdCover = 0.3f;   // a prop beside the camera that fills this share of the view fades nearly away
    float crowdWithin = 3.0f;  // metres from the camera to its bounds (a tree's crown it walks under)

    // What the camera shows, for the props that crowd it (crowdCover).
    struct View {
        Quat rotation;
        const Lens* lens;
        float aspect;
    };

    // The camera's place: from `pivot` along `direction` (unit, from the pivot towards the camera)
    // by up to `wanted`, in front of any solid; the colliders of `ignore` (the body) never count.
    Vec3 place(Physics& physics, const Vec3& pivot, const Vec3& direction, float wanted, float dt,
               const SceneObject* ignore);
    // The same with the reach along `direction` known already (see reach).
    Vec3 place(const Vec3& pivot, const Vec3& direction, float reach, float dt);
    // How long the arm can be along `direction` before it meets a solid; placing keeps it at least
    // minLength, nearer solids notwithstanding (they fade instead).
    float reach(Physics& physics, const Vec3& pivot, const Vec3& direction, float wanted,
                const SceneObject* ignore);
    // Places at once, with no easing (a cut, a level start).
    Vec3 snap(Physics& physics, const Vec3& pivot, const Vec3& direction, float wanted,
              const SceneObject* ignore);
    Vec3 snap(const Vec3& pivot, const Vec3& direction, float reach);
    // How much of a view from `camera`, turned by `rotation`, props close in front hide (0..1): the
    // small models up to a little beyond `seen` and not around it; `ignore` and what is below it
    // never count.
    float propsInFront(World& world, const Vec3& camera, const Quat& rotation, const Lens& lens, float aspect,
                       const Vec3& seen, const SceneObject* ignore);
    // Keeps the props that the last look found in front (propsInFront) faded, until let go of (a placement
    // that could not turn aside from them).
    void holdPropsFaded();
    void letGoOfProps() { heldProps_.clear(); }
    bool holdsProps() const { return !heldProps_.empty(); }
    // Fades what lies between the camera and `seen` (a point of the body) or right at the camera,
    // and, given the `view`, the props that crowd it; restores the rest. `ignore` and what is below
    // it (the body and its models) never fade.
    void fadeHiders(World& world, const Vec3& camera, const Vec3& seen, const SceneObject* ignore, float dt,
                    const View* view = nullptr);
    // Restores every faded object (the camera went away).
    void clearFades();
    float length() const { return length_; }

private:
    // How far from `from` towards `to` is clear, given how far along the probe's cast got.
    float clearLength(Physics& physics, const Vec3& from, const Vec3& to, float probeFraction,
                      const SceneObject* ignore);
    void markHiding(SceneObject& o, float alpha);
    // The objects with a Model in the loaded scenes, found again when the scene changes (the game
    // makes none at run time).
    void findModels(World& world);
    // Lists in modelsInTheWay_ the models that the sight line from `camera` to `seen` crosses, or
    // that stand at the camera; not those around `seen` itself (a room's floor, a bus stop it
    // stands under).
    void markModelsInTheWay(const Vec3& camera, const Vec3& seen, const SceneObject* ignore,
                            const View* view);
    struct SceneModel;
    bool crowds(const View& view, const Vec3& camera, const SceneModel& entry, const Mat4& toWorld) const;
    // Each model's bounding sphere in the world, as last measured. A few are measured again each
    // frame, in turn; a stale one is only a first test, with room for what moved since.
    struct SceneModel {
        Ref<SceneObject> object;
        const Model* model; // lives as long as its object
        Vec3 centre{0.0f};
        float radius = 0.0f;
    };
    static void measure(SceneModel& entry, const Mat4& toWorld);
    struct Faded {
        Ref<SceneObject> object;
        bool hidingNow = false;
        float alpha = 1.0f; // what it fades to while hiding
    };
    float length_ = -1.0f; // none yet
    std::vector<Collider*> hits_;
    std::vector<Faded> faded_;
    std::vector<SceneModel> models_;
    const Scene* modelsOf_ = nullptr; // the scene models_ was found in
    std::size_t modelRoots_ = 0;
    bool modelGone_ = false;       // a listed model's object was destroyed: list them again
    std::size_t nextMeasured_ = 0; // the model whose sphere is measured next
    // What the last look at the models found in the way; the models are looked at every few frames.
    struct Hider {
        Ref<SceneObject> object;
        float alpha;
    };
    std::vector<Hider> modelsInTheWay_;
    std::vector<SceneObject*> props_; // those the last look for props in front found in the view
    std::vector<Ref<SceneObject>> heldProps_;
    int framesToModelLook_ = 0;
};

} // namespace engine
