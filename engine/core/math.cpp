#include "engine/core/math.h"

#include <cmath>

namespace engine {
namespace {

// fmod keeps the sign, so -90 becomes 270; a tiny negative plus 360 rounds to 360 itself, which
// the second test turns into 0.
float wrapDegrees(float d) {
    float w = std::fmod(d, 360.0f);
    if (w < 0.0f) w += 360.0f;
    if (w >= 360.0f) w -= 360.0f;
    return w;
}

} // namespace

namespace {
// The turn about y of a rotation matrix (m[column][row]) whose sine of the turn about x is `sinX`.
float yawOf(const glm::mat3& m, float sinX) {
    // Looking straight up or down, the whole turn is put into y.
    return std::abs(sinX) < 0.9999f ? std::atan2(m[2][0], m[2][2]) : std::atan2(-m[0][2], m[0][0]);
}
} // namespace

Vec3 eulerDegrees(const Quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q)); // m[column][row]
    const float sinX = glm::clamp(-m[2][1], -1.0f, 1.0f);
    const float x = std::asin(sinX), y = yawOf(m, sinX);
    const float z = std::abs(sinX) < 0.9999f ? std::atan2(m[0][1], m[1][1]) : 0.0f;
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

float yawDegrees(const Quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    return wrapDegrees(glm::degrees(yawOf(m, glm::clamp(-m[2][1], -1.0f, 1.0f))));
}

Quat fromEulerDegrees(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, Vec3{1, 0, 0});
    const Quat qy = glm::angleAxis(r.y, Vec3{0, 1, 0});
    const Quat qz = glm::angleAxis(r.z, Vec3{0, 0, 1});
    return qy * qx * qz;
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    const float length = glm::length(forward);
    if (length < 1e-6f) return kIdentityRotation;
    const Vec3 f = forward / length;
    Vec3 right = glm::cross(up, f);
    if (glm::length(right) < 1e-6f)
        right = glm::cross(std::abs(f.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 0, 1}, f);
    right = glm::normalize(right);
    const Vec3 u = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, u, f)));
}

} // namespace engine
