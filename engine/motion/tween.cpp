// Tweens of local positions and local Euler angles: legs by speed or time, linear and spring
// eases, ping-pong, replacement, pausing while the object is inactive.
#include "engine/motion/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/object.h"

namespace engine {

namespace {
// The short way from `from` to `to` in degrees: a difference in [-180, 180).
float shortTurn(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d >= 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}
} // namespace

float Tweens::spring(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // A damped oscillation pinned to 1 at the end: over the target until about t = 0.5, then a
    // smaller dip, then at rest.
    return 1.0f - (1.0f - t) * std::exp(-4.0f * t) * std::cos(3.0f * std::numbers::pi_v<float> * t);
}

void Tweens::moveLocal(SceneObject& object, const TweenSpec& tween) {
    start(object, TweenProperty::LocalPosition, tween);
}

void Tweens::rotateLocal(SceneObject& object, const TweenSpec& tween) {
    start(object, TweenProperty::LocalRotation, tween);
}

void Tweens::start(SceneObject& object, TweenProperty property, const TweenSpec& tween) {
    Tween t{};
    t.object = &object;
    t.raw = &object;
    t.property = property;
    t.ease = tween.ease;
    t.loop = tween.loop;
    const std::optional<float>* axes[3] = {&tween.to.x, &tween.to.y, &tween.to.z};
    const bool rotation = property == TweenProperty::LocalRotation;
    t.from = rotation ? object.localEulerAngles() : object.localPosition();
    t.to = t.from;
    t.exactTo = t.from;
    for (int i = 0; i < 3; ++i) {
        t.given[i] = axes[i]->has_value();
        if (!t.given[i]) continue;
        t.exactTo[i] = **axes[i];
        t.to[i] = rotation ? t.from[i] + shortTurn(t.from[i], t.exactTo[i]) : t.exactTo[i];
    }
    const float distance = glm::length(t.to - t.from);
    t.duration = tween.speed > 0.0f ? distance / tween.speed : std::max(0.0f, tween.time);
    // A newer tween of the same property of the same object replaces the older one.
    for (Tween& old : tweens_)
        if (old.raw == &object && old.property == property && old.object) {
            old = t;
            return;
        }
    tweens_.push_back(t);
}

void Tweens::apply(Tween& t, float amount) {
    SceneObject& o = *t.object;
    const Vec3 a = t.back ? t.to : t.from;
    const Vec3 b = t.back ? t.from : t.to;
    const float e = t.ease == Ease::Spring ? spring(amount) : amount;
    if (t.property == TweenProperty::LocalPosition) {
        Vec3 p = o.localPosition();
        for (int i = 0; i < 3; ++i)
            if (t.given[i]) p[i] = a[i] + (b[i] - a[i]) * e;
        o.setLocalPosition(p);
    } else {
        o.setLocalEulerAngles(a + (b - a) * e);
    }
}

void Tweens::advance(float seconds) {
    for (std::size_t i = 0; i < tweens_.size();) {
        Tween& t = tweens_[i];
        if (!t.object) {
            tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!t.object->activeInHierarchy()) {
            ++i;
            continue;
        }
        t.elapsed += seconds;
        constexpr double kSlack = 1e-6; // a leg ends on the frame its time is reached
        if (t.loop == Loop::PingPong && t.duration > kSlack) {
            while (t.elapsed >= t.duration - kSlack) {
                t.elapsed = std::max(0.0, t.elapsed - t.duration);
                t.back = !t.back;
            }
            apply(t, static_cast<float>(t.elapsed / t.duration));
            ++i;
            continue;
        }
        if (t.elapsed < t.duration - kSlack) {
            apply(t, static_cast<float>(t.elapsed / t.duration));
            ++i;
            continue;
        }
        // Done: exactly the target, as given.
        SceneObject& o = *t.object;
        if (t.property == TweenProperty::LocalPosition) {
            Vec3 p = o.localPosition();
            for (int k = 0; k < 3; ++k)
                if (t.given[k]) p[k] = t.exactTo[k];
            o.setLocalPosition(p);
        } else {
            o.setLocalEulerAngles(t.exactTo);
        }
        tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void Tweens::stop(SceneObject& object, TweenProperty property) {
    std::erase_if(tweens_, [&](const Tween& t) { return t.raw == &object && t.property == property; });
}

bool Tweens::running(const SceneObject& object, TweenProperty property) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& t) {
        return t.raw == &object && t.property == property && t.object;
    });
}

} // namespace engine
