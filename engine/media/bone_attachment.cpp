/*
 * Carries an object along with one joint of its parent's model. onCreate records the object's
 * local place and turn once. Each onLateUpdate finds the joint by name and applies its skinning
 * matrix to that record, not to the last result, so nothing adds up over the frames.
 */
#include "engine/media/bone_attachment.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/media/animator.h"
#include "engine/media/model_component.h"
#include "engine/scene/binder.h"

namespace engine {

void BoneAttachment::onCreate() {
    restPosition_ = object().localPosition();
    restRotation_ = object().localRotation();
}

void BoneAttachment::onLateUpdate() {
    if (!world().drawsFrames()) return; // posing is for drawing only
    const SceneObject* figure = object().parent();
    const Model* model = figure ? figure->get<Model>() : nullptr;
    if (!model || !model->asset) return;
    if (!model->animator()) return;
    const ModelAsset* whole = model->asset->whole();
    if (!whole) return;
    const auto& joints = whole->joints;
    std::size_t joint = 0;
    while (joint < joints.size() && joints[joint].name != bone) ++joint;
    if (joint == joints.size()) return;
    const std::vector<Mat4>& pose = model->pose();
    if (joint >= pose.size()) return;
    // The bone's skinning matrix takes a point of the rest pose to where the pose puts it.
    const Mat4& skin = pose[joint];
    // With a rest place of (0, 1, 0), a matrix that just moves by (2, 0, 0) puts the object at (2,
    // 1, 0).
    object().setLocalPosition(Vec3(skin * glm::vec4(restPosition_, 1.0f)));
    object().setLocalRotation(glm::quat_cast(glm::mat3(skin)) * restRotation_);
}

void BoneAttachment::bind(Binder<BoneAttachment>& b) {
    b.field("bone", &BoneAttachment::bone);
}

} // namespace engine
