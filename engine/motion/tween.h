#pragma once
// Tweening: move an object's local position, or turn its local Euler angles, towards per-axis targets
// (axes not given keep their values), by speed or over a time, with a linear or a spring ease, once
// or back and forth without end. A newer tween of the same property of the same object replaces the
// older one; a tween does not advance while its object is not active in the hierarchy.
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class SceneObject;

enum class Ease { Linear, Spring };
enum class Loop { Once, PingPong };
enum class TweenProperty { LocalPosition, LocalRotation };

struct Axes {
    std::optional<float> x{}, y{}, z{}; // initialised, so that `.to = {.x = 350.f}` compiles warning-free
};

struct TweenSpec {
    Axes to;
    float speed = 0.0f; // > 0: a leg takes distance / speed seconds (units or degrees per second)
    float time = 1.0f;  // the length of a leg when no speed is given
    Ease ease = Ease::Linear;
    Loop loop = Loop::Once;
};

class Tweens {
public:
    Tweens() = default;
    void moveLocal(SceneObject& object, const TweenSpec& tween);
    void rotateLocal(SceneObject& object, const TweenSpec& tween);
    // Ends the object's tween of that property where it stands.
    void stop(SceneObject& object, TweenProperty property);
    bool running(const SceneObject& object, TweenProperty property) const;
    // Advances every tween whose object is active in the hierarchy; drops those of destroyed objects.
    void advance(float seconds);
    // Tweens not yet finished (paused ones included).
    std::size_t count() const { return tweens_.size(); }

    // The spring ease: 0 at 0, 1 at 1, overshooting the target by about 18 % and settling on it.
    static float spring(float t);

private:
    struct Tween {
        Ref<SceneObject> object;
        const SceneObject* raw; // for matching while the object lives
        TweenProperty property;
        bool given[3];
        Vec3 from, to; // a leg runs from -> to (a rotation's `to` is the short way round per axis)
        Vec3 exactTo;  // the target as given, written when the tween ends
        double duration, elapsed;
        Ease ease;
        Loop loop;
        bool back; // on a return leg of a ping-pong
    };
    void start(SceneObject& object, TweenProperty property, const TweenSpec& tween);
    void apply(Tween& t, float amount);

    std::vector<Tween> tweens_;
};

} // namespace engine
