#pragma once
// Posing a skinned model: samples the clips an animator's state (and the state it blends from) play,
// and gives one skinning matrix per bone. Only the drawing calls it; headless nothing is posed.
#include <vector>

#include "engine/media/animator.h"
#include "engine/media/model.h"

namespace engine {

// One matrix per joint of `model` into `out` (resized; reuse it to avoid allocating each frame):
// the bone's placement in the model times its inverse bind matrix. Without an animator or a clip of
// the state's name, the bones keep their rest placement.
void poseModel(const ModelAsset& model, const AnimatorPose& pose, std::vector<Mat4>& out);

} // namespace engine
