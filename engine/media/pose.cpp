// Clip sampling (linear keys, rotations by the short way) and the bone chain.
#include "engine/media/pose.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"
#include "engine/media/model_component.h"

namespace engine {
namespace {

// A joint's translation, rotation and scale relative to its parent, kept apart because they are
// blended separately before becoming a matrix.
struct Local {
    Vec3 t;
    Quat r;
    Vec3 s;
};

// With a duration of 2, a time of 5 gives 1 when looping and 2 when not, so a clip that does not
// loop holds its last keys. A clip without length stays at 0, which also keeps fmod from dividing
// by zero.
float clipTime(const ModelClip& clip, const AnimatorState& state, float time) {
    if (clip.duration <= 0.0f) return 0.0f;
    if (!state.loop) return std::min(time, clip.duration);
    return std::fmod(std::max(time, 0.0f), clip.duration);
}

// Needs at least one key. Times outside the keys take the nearest end value, so past the two early
// returns `i` has a key on both sides. With keys at 0, 1 and 3, t = 1.5 gives i = 2 and f = 0.25.
glm::vec4 sample(const ModelChannel& c, float t, bool rotation) {
    const auto& times = c.times;
    if (t <= times.front()) return c.values.front();
    if (t >= times.back()) return c.values.back();
    const auto upper = std::upper_bound(times.begin(), times.end(), t);
    const std::size_t i = static_cast<std::size_t>(upper - times.begin());
    const float span = times[i] - times[i - 1];
    const float f = span > 0.0f ? (t - times[i - 1]) / span : 0.0f;
    const glm::vec4& a = c.values[i - 1];
    const glm::vec4& b = c.values[i];
    if (!rotation) return a + (b - a) * f;
    // Keys store a rotation as x, y, z, w, while the Quat constructor takes w first.
    const Quat qa(a.w, a.x, a.y, a.z), qb(b.w, b.x, b.y, b.z);
    const Quat q = glm::slerp(qa, glm::dot(qa, qb) < 0.0f ? -qb : qb, f);
    return {q.x, q.y, q.z, q.w};
}

// Overwrites only what the clip has channels for, so `locals` must already hold the rest pose; an
// unknown clip name leaves it untouched.
void apply(const ModelAsset& model, const AnimatorState& state, float time, std::vector<Local>& locals) {
    const int index = model.clipIndex(state.clip);
    if (index < 0) return;
    const ModelClip& clip = model.clips[static_cast<std::size_t>(index)];
    const float t = clipTime(clip, state, time);
    for (const ModelChannel& c : clip.channels) {
        Local& l = locals[static_cast<std::size_t>(c.joint)];
        const glm::vec4 v = sample(c, t, c.path == ModelChannel::Path::Rotation);
        switch (c.path) {
        case ModelChannel::Path::Translation:
            l.t = Vec3(v);
            break;
        case ModelChannel::Path::Rotation:
            l.r = Quat(v.w, v.x, v.y, v.z);
            break;
        case ModelChannel::Path::Scale:
            l.s = Vec3(v);
            break;
        }
    }
}

} // namespace

void poseModel(const ModelAsset& model, const AnimatorPose& pose, std::vector<Mat4>& out) {
    const std::size_t n = model.joints.size();
    // Kept between calls: posing runs every drawn frame for every figure.
    thread_local std::vector<Local> current, from;
    current.resize(n);
    // The reused vector still holds the joints of the last call, so each one is reset to rest
    // first.
    for (std::size_t j = 0; j < n; ++j)
        current[j] = {model.joints[j].translation, model.joints[j].rotation, model.joints[j].scale};
    if (pose.state) apply(model, *pose.state, pose.time, current);
    if (pose.from && pose.weight < 1.0f) {
        from.resize(n);
        for (std::size_t j = 0; j < n; ++j)
            from[j] = {model.joints[j].translation, model.joints[j].rotation, model.joints[j].scale};
        apply(model, *pose.from, pose.fromTime, from);
        // `w` is the share of the current state: 0 shows only `from`, 1 only `current`.
        const float w = std::clamp(pose.weight, 0.0f, 1.0f);
        for (std::size_t j = 0; j < n; ++j) {
            current[j].t = glm::mix(from[j].t, current[j].t, w);
            const Quat b = glm::dot(from[j].r, current[j].r) < 0.0f ? -current[j].r : current[j].r;
            current[j].r = glm::slerp(from[j].r, b, w);
            current[j].s = glm::mix(from[j].s, current[j].s, w);
        }
    }
    out.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const Local& l = current[j];
        Mat4 local = glm::translate(Mat4(1.0f), l.t) * glm::mat4_cast(glm::normalize(l.r)) *
                     glm::scale(Mat4(1.0f), l.s);
        const int parent = model.joints[j].parent;
        // Relies on parents standing before their children in `joints`, so that the parent's
        // placement is ready here.
        out[j] = parent >= 0 ? out[static_cast<std::size_t>(parent)] * local : local; // placements first
    }
    // Needs its own pass: children above multiply by their parent's plain placement, without its
    // inverse bind.
    for (std::size_t j = 0; j < n; ++j) out[j] = out[j] * model.joints[j].inverseBind;
}

const std::vector<Mat4>& Model::pose() const {
    const long frame = world().frame();
    if (posedInFrame_ == frame) return pose_;
    // Set before the early return too, so an empty result is also kept for the whole frame.
    posedInFrame_ = frame;
    const ModelAsset* whole = asset ? asset->whole() : nullptr;
    if (!whole || whole->joints.empty()) {
        pose_.clear();
        return pose_;
    }
    const Animator* posing = animator();
    poseModel(*whole, posing ? posing->pose() : AnimatorPose{}, pose_);
    return pose_;
}

} // namespace engine
