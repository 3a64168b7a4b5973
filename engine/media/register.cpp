// Scene-file settings of the media classes (the audio source, the footsteps, the particle system and
// the animator bind themselves in their own files).
#include <string>

#include "engine/core/world.h"
#include "engine/media/animator.h"
#include "engine/media/audio_source.h"
#include "engine/media/bone_attachment.h"
#include "engine/media/camera.h"
#include "engine/media/footsteps.h"
#include "engine/media/model_component.h"
#include "engine/media/particles.h"
#include "engine/media/shape.h"
#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"

namespace engine {

// Links the text in scene files to the media components. Shape kinds are converted to and from
// names, with an unknown name refused as a load error, and a model's file setting loads the asset
// as soon as it is set. A model also finds the animator that drives it by searching upwards
// through the scene. The registration function at the end adds the media classes to the registry
// under their names.
std::string_view shapeKindName(ShapeKind kind) {
    switch (kind) {
    case ShapeKind::Box:
        return "box";
    case ShapeKind::Sphere:
        return "sphere";
    case ShapeKind::Capsule:
        return "capsule";
    case ShapeKind::Plane:
        return "plane";
    }
    // Reached only by a value outside the four enumerators.
    return "box";
}

std::optional<ShapeKind> shapeKindFromName(std::string_view name) {
    // Searching through shapeKindName keeps the spellings in one place, but a new kind must be
    // added to this list too. The match is exact: "Box" finds nothing.
    for (ShapeKind k : {ShapeKind::Box, ShapeKind::Sphere, ShapeKind::Capsule, ShapeKind::Plane})
        if (shapeKindName(k) == name) return k;
    return std::nullopt;
}

void Shape::bind(Binder<Shape>& b) {
    b.property<std::string>(
         "kind", [](const Shape& s) { return std::string(shapeKindName(s.kind)); },
         [](Shape& s, const std::string& name) {
             const auto kind = shapeKindFromName(name);
             if (!kind)
                 throw SceneLoadError("shape kind '" + name + "' is not box, sphere, capsule or plane");
             s.kind = *kind;
         })
        .field("size", &Shape::size)
        .field("colour", &Shape::colour);
}

// Starts at the model's own object and climbs, so the nearest animator wins; null when no ancestor
// has one.
Animator* Model::animator() const {
    for (const SceneObject* o = &object(); o; o = o->parent())
        if (Animator* a = o->get<Animator>()) return a;
    return nullptr;
}

void Model::bind(Binder<Model>& b) {
    b.property<std::string>(
         "file", [](const Model& m) { return m.file; },
         [](Model& m, const std::string& path) {
             LoadedModel loaded = loadModel(path);
             // Throwing before either member is assigned leaves the previous path and asset in
             // step after a failed load.
             if (!loaded.model) throw SceneLoadError(loaded.error);
             m.file = path;
             m.asset = std::move(loaded.model);
         })
        .field("showWhile", &Model::showWhile);
}

void registerMediaClasses(Registry& registry) {
    registry.add<Animator>("Animator");
    registry.add<AudioSource>("AudioSource");
    registry.add<BoneAttachment>("BoneAttachment");
    registry.add<Camera>("Camera");
    registry.add<Footsteps>("Footsteps");
    registry.add<ParticleSystem>("ParticleSystem");
    registry.add<Model>("Model");
    registry.add<Shape>("Shape");
}

} // namespace engine
