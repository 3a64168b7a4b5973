#pragma once
// Animator: the named bool and float parameters of a model, and the state machine they drive. The
// scene file describes the machine as lines of text, states and the transitions between them:
//
//   "graph": ["Idle = idle", "Walk = walk", "Wake = wake once",
//             "Idle -> Walk when Speed > 0.2 blend 0.2",  "Walk -> Idle when Speed <= 0.2 blend 0.2",
//             "any -> Eat when Istrigger and MoveSet_ID < 0.25 blend 0.3", "Wake -> Idle after 3"]
//
// A state plays a clip of the model by name, looping unless "once" (then it holds its last pose),
// optionally at "speed X", and with "pace NAME X" at the rate of the float parameter NAME over X
// (a walk clip whose steps cover X metres a second, paced by "Speed", keeps the feet from sliding). A
// transition fires when all its conditions hold: a bool parameter (NAME, !NAME), a float compared with a
// number (<, <=, >, >=, ==), "after S" seconds in the state; then the drawing blends from the old state's
// pose over "blend S" seconds. "any" leaves from every other state. The first state is where the machine
// starts, and starts again each time its object is shown. The machine steps after the frame's updates (so it
// sees the controller's "Speed" of the same frame), headless too; poses are worked out only by the drawing.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/script.h"

namespace engine {

template <class T> class Binder;

struct AnimatorState {
    std::string name;
    std::string clip;
    bool loop = true;
    float speed = 1.0f;
    std::string paceParameter = {}; // none: the clip's own rate
    float paceSpeed = 1.0f;
};

struct AnimatorCondition {
    enum class Op { IsTrue, IsFalse, Less, LessEqual, Greater, GreaterEqual, Equal };
    std::string parameter;
    Op op = Op::IsTrue;
    float value = 0.0f;
};

struct AnimatorTransition {
    int from = -1; // -1: any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    float after = 0.0f; // seconds in the state before it may fire
    float blend = 0.0f;
};

// What the drawing needs to pose a model: the clip of the state and the time into it, and while a
// blend runs, the state it leaves and how far the blend has come (0 all old, 1 all new).
struct AnimatorPose {
    const AnimatorState* state = nullptr;
    float time = 0.0f;
    const AnimatorState* from = nullptr;
    float fromTime = 0.0f;
    float weight = 1.0f;
};

class Animator : public Script {
public:
    void setBool(std::string_view name, bool value) { slot(bools_, name) = value; }
    void setFloat(std::string_view name, float value) { slot(floats_, name) = value; }
    // A parameter never set reads false / 0.
    bool getBool(std::string_view name) const { return find(bools_, name, false); }
    float getFloat(std::string_view name) const { return find(floats_, name, 0.0f); }
    bool hasParameter(std::string_view name) const;
    // The value of a parameter of that kind, or none when it was never set as that kind.
    std::optional<bool> boolParameter(std::string_view name) const {
        for (const auto& [n, v] : bools_)
            if (n == name) return v;
        return std::nullopt;
    }
    std::optional<float> floatParameter(std::string_view name) const {
        for (const auto& [n, v] : floats_)
            if (n == name) return v;
        return std::nullopt;
    }
    std::vector<std::string> parameterNames() const;

    // The machine: set from the scene file's lines (throws SceneLoadError naming the bad line).
    void setGraph(const std::vector<std::string>& lines);
    const std::vector<std::string>& graph() const { return graph_; }
    const std::vector<AnimatorState>& states() const { return states_; }
    // The current state's name; empty without states.
    std::string_view state() const;
    AnimatorPose pose() const;

    // Runs the machine for `seconds`: at most one transition, then the clocks advance.
    void step(float seconds);
    // Back to the first state, no blend.
    void restart();

    void onEnable() override { restart(); }
    void onLateUpdate() override;

    static void bind(Binder<Animator>& b);
    // How fast a state's clip plays now.
    float rate(const AnimatorState& s) const;

private:
    template <class V> static V& slot(std::vector<std::pair<std::string, V>>& list, std::string_view name) {
        for (auto& [n, v] : list)
            if (n == name) return v;
        return list.emplace_back(std::string(name), V{}).second;
    }
    template <class V>
    static V find(const std::vector<std::pair<std::string, V>>& list, std::string_view name, V fallback) {
        for (const auto& [n, v] : list)
            if (n == name) return v;
        return fallback;
    }
    bool holds(const AnimatorCondition& c) const;

    std::vector<std::pair<std::string, bool>> bools_;
    std::vector<std::pair<std::string, float>> floats_;
    std::vector<std::string> graph_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    int current_ = 0;
    float time_ = 0.0f;
    int previous_ = -1;
    float previousTime_ = 0.0f;
    float blendElapsed_ = 0.0f;
    float blendLength_ = 0.0f;
};

// The animator on `o`, or else the first one below it (depth first), or none.
Animator* findAnimator(const SceneObject& o);

} // namespace engine
