#pragma once
// Vector and rotation arithmetic of the engine. The world is left-handed: x right, y up, z forward.
// Rotations are unit quaternions; Euler angles are degrees applied z, then x, then y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

// Euler angles (degrees, each in [0, 360)) of a rotation, in z-x-y order.
Vec3 eulerDegrees(const Quat& q);
// Its turn about y alone (the same number, for less).
float yawDegrees(const Quat& q);
// The rotation of Euler angles given in degrees, applied z first, then x, then y.
Quat fromEulerDegrees(const Vec3& degrees);
// Turns local +z onto `forward` and local +y as near `up` as a right angle to `forward` allows.
// A zero forward gives the identity; an up parallel to forward picks another up.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3{0, 1, 0});

} // namespace engine
