#pragma once
// Model: what the players draw for an object from a model file of the resource folder ("models/bed"),
// in the object's local space; a skinned one is posed by the Animator on its object or the nearest
// object above it. With `showWhile`, it is drawn only while that particle system plays (a figure
// behind the shower's steam). Headless only its header is read, so that a bad file stops the launch.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/media/model.h"

namespace engine {

template <class T> class Binder;
class Animator;
class ParticleSystem;

class Model : public Component {
public:
    std::string file;
    std::shared_ptr<const ModelFile> asset;
    Ref<ParticleSystem> showWhile;

    // The animator that poses it, or none.
    Animator* animator() const;
    // Its skinning matrices in this frame (poseModel with its animator's pose, the rest pose without
    // one), worked out at the first ask of a frame and kept for the rest of it: a bone's attachment
    // and every pass of the drawing take the one pose. Empty without a skeleton or a decoded model.
    const std::vector<Mat4>& pose() const;

    static void bind(Binder<Model>& b);

private:
    mutable std::vector<Mat4> pose_;
    mutable long posedInFrame_ = -1;
};

} // namespace engine
