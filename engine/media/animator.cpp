// The animator: parameters, the text of its state machine, and the machine's step.
#include "engine/media/animator.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/binder.h"

namespace engine {

// Searches both lists, so it answers for either kind. An entry appears only on the first setBool
// or setFloat; reading an unset name adds nothing.
bool Animator::hasParameter(std::string_view name) const {
    for (const auto& [n, v] : bools_)
        if (n == name) return true;
    for (const auto& [n, v] : floats_)
        if (n == name) return true;
    return false;
}

// Bools come first, then floats, each in the order first set. A name set as both kinds is listed
// twice.
std::vector<std::string> Animator::parameterNames() const {
    std::vector<std::string> out;
    for (const auto& [n, v] : bools_) out.push_back(n);
    for (const auto& [n, v] : floats_) out.push_back(n);
    return out;
}

// An animator on the object itself wins over those below it, and a child's whole subtree is
// searched before the next child.
Animator* findAnimator(const SceneObject& o) {
    if (auto* a = o.get<Animator>()) return a;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (Animator* a = findAnimator(o.child(i))) return a;
    return nullptr;
}

// --- the graph's text --------------------------------------------------------------------------------

namespace {

// The views point into `line`, so they are valid only while that string lives. Only the space
// character separates words; a run of spaces yields no empty word.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole word must be a number: "0.2s" yields none. from_chars also accepts "inf" and "nan",
// which the isfinite test turns away.
std::optional<float> number(std::string_view text) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Carries only the reason; setGraph catches it and adds the line's number and text.
struct LineError {
    std::string why;
};

// Expects `i` on the keyword and leaves it past the number: for "blend 0.2" at word 3 it reads
// word 4 and sets `i` to 5. Zero is accepted, negatives are not.
float seconds(const std::vector<std::string_view>& w, std::size_t& i, std::string_view what) {
    if (i + 1 >= w.size()) throw LineError{std::string(what) + " needs a number of seconds"};
    const auto v = number(w[i + 1]);
    if (!v || *v < 0.0f)
        throw LineError{std::string(what) + " needs a number of seconds, not '" + std::string(w[i + 1]) +
                        "'"};
    i += 2;
    return *v;
}

} // namespace

// Parses into local lists and replaces the machine only after the last line, so a bad line leaves
// the old graph in place.
void Animator::setGraph(const std::vector<std::string>& lines) {
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    const auto stateIndex = [&](std::string_view name) -> int {
        for (std::size_t i = 0; i < states.size(); ++i)
            if (states[i].name == name) return static_cast<int>(i);
        throw LineError{"no state '" + std::string(name) +
                        "' (states come before the transitions that name them)"};
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        try {
            const std::vector<std::string_view> w = words(lines[n]);
            // The second word decides the kind of line. A blank line matches neither form and is
            // an error.
            if (w.size() >= 3 && w[1] == "=") {
                AnimatorState s{std::string(w[0]), std::string(w[2])};
                // The word is reserved because a transition's source "any" is stored as -1 instead
                // of being looked up.
                if (s.name == "any") throw LineError{"'any' cannot name a state"};
                for (const AnimatorState& other : states)
                    if (other.name == s.name) throw LineError{"state '" + s.name + "' twice"};
                for (std::size_t i = 3; i < w.size();) {
                    if (w[i] == "once") {
                        s.loop = false;
                        ++i;
                    } else if (w[i] == "speed") {
                        s.speed = seconds(w, i, "speed");
                    } else if (w[i] == "pace") {
                        if (i + 2 >= w.size()) throw LineError{"pace needs a parameter and a speed"};
                        s.paceParameter = std::string(w[i + 1]);
                        // Steps onto the parameter name so that seconds() finds the number one
                        // word further: in "Walk = walk pace Speed 2", `i` goes 3, 4, then 6.
                        ++i;
                        s.paceSpeed = seconds(w, i, "pace");
                        // rate() divides by this speed, and seconds() lets zero through.
                        if (s.paceSpeed <= 0.0f) throw LineError{"pace needs a speed above 0"};
                    } else {
                        throw LineError{"'" + std::string(w[i]) +
                                        "' is not 'once', 'speed X' or 'pace NAME X'"};
                    }
                }
                states.push_back(std::move(s));
            } else if (w.size() >= 3 && w[1] == "->") {
                AnimatorTransition t;
                t.from = w[0] == "any" ? -1 : stateIndex(w[0]);
                t.to = stateIndex(w[2]);
                std::size_t i = 3;
                while (i < w.size()) {
                    // "when" and "and" are read alike; each adds one condition, and all of them
                    // must hold.
                    if (w[i] == "when" || w[i] == "and") {
                        if (i + 1 >= w.size())
                            throw LineError{"a condition is missing after '" + std::string(w[i]) + "'"};
                        AnimatorCondition c;
                        std::string_view name = w[i + 1];
                        static constexpr std::pair<std::string_view, AnimatorCondition::Op> ops[] = {
                            {"<", AnimatorCondition::Op::Less},
                            {"<=", AnimatorCondition::Op::LessEqual},
                            {">", AnimatorCondition::Op::Greater},
                            {">=", AnimatorCondition::Op::GreaterEqual},
                            {"==", AnimatorCondition::Op::Equal}};
                        const AnimatorCondition::Op* op = nullptr;
                        // An operator after the name makes it a float test, otherwise it is a bool
                        // test. In "any -> Eat when Istrigger and MoveSet_ID < 0.25", "and"
                        // follows Istrigger, so that is a bool and `i` moves 2 words; MoveSet_ID
                        // is followed by "<", so `i` moves 4.
                        if (i + 2 < w.size())
                            for (const auto& [text, o] : ops)
                                if (w[i + 2] == text) op = &o;
                        if (op) {
                            if (i + 3 >= w.size())
                                throw LineError{"'" + std::string(name) + " " + std::string(w[i + 2]) +
                                                "' needs a number"};
                            const auto v = number(w[i + 3]);
                            if (!v) throw LineError{"'" + std::string(w[i + 3]) + "' is not a number"};
                            c.op = *op;
                            c.value = *v;
                            i += 4;
                        } else {
                            c.op = AnimatorCondition::Op::IsTrue;
                            if (name.starts_with('!')) {
                                c.op = AnimatorCondition::Op::IsFalse;
                                name.remove_prefix(1);
                            }
                            i += 2;
                        }
                        // Catches a lone "!", whose name is empty once the mark is removed.
                        if (name.empty()) throw LineError{"a condition without a parameter"};
                        c.parameter = std::string(name);
                        t.conditions.push_back(std::move(c));
                    } else if (w[i] == "after") {
                        t.after = seconds(w, i, "after");
                    } else if (w[i] == "blend") {
                        t.blend = seconds(w, i, "blend");
                    } else {
                        throw LineError{"'" + std::string(w[i]) +
                                        "' is not 'when', 'and', 'after' or 'blend'"};
                    }
                }
                // Such a transition would fire at the first step in its source state. "after 0"
                // alone counts as no time given.
                if (t.conditions.empty() && t.after == 0.0f)
                    throw LineError{"a transition needs a condition or an 'after' time"};
                transitions.push_back(std::move(t));
            } else {
                throw LineError{"expected 'STATE = CLIP' or 'FROM -> TO ...'"};
            }
        } catch (const LineError& e) {
            throw SceneLoadError("graph line " + std::to_string(n + 1) + " '" + lines[n] + "': " + e.why);
        }
    }
    graph_ = lines;
    states_ = std::move(states);
    transitions_ = std::move(transitions);
    // The state indices and clocks belong to the replaced list, so they must be reset before the
    // next step or pose.
    restart();
}

// --- the machine -----------------------------------------------------------------------------------

std::string_view Animator::state() const {
    // current_ is 0 even without states, hence the test. The view stays valid until the next
    // setGraph.
    if (states_.empty()) return {};
    return states_[static_cast<std::size_t>(current_)].name;
}

// The state pointers refer into states_, so a pose must not be kept across setGraph.
AnimatorPose Animator::pose() const {
    AnimatorPose p;
    if (states_.empty()) return p;
    p.state = &states_[static_cast<std::size_t>(current_)];
    p.time = time_;
    // A blend of length 0 never passes this test, so the division below is never by zero. At 0.05
    // s into a 0.2 s blend the weight is 0.25.
    if (previous_ >= 0 && blendElapsed_ < blendLength_) {
        p.from = &states_[static_cast<std::size_t>(previous_)];
        p.fromTime = previousTime_;
        p.weight = blendElapsed_ / blendLength_;
    }
    return p;
}

// Parameters keep their values; only the position in the machine and its clocks are reset.
void Animator::restart() {
    current_ = 0;
    time_ = 0.0f;
    previous_ = -1;
    previousTime_ = 0.0f;
    blendElapsed_ = blendLength_ = 0.0f;
}

// Unset parameters read false or 0, so "!NAME" and "Speed <= 0.2" hold before anything is set.
bool Animator::holds(const AnimatorCondition& c) const {
    using Op = AnimatorCondition::Op;
    if (c.op == Op::IsTrue || c.op == Op::IsFalse) return getBool(c.parameter) == (c.op == Op::IsTrue);
    const float v = getFloat(c.parameter);
    switch (c.op) {
    case Op::Less:
        return v < c.value;
    case Op::LessEqual:
        return v <= c.value;
    case Op::Greater:
        return v > c.value;
    case Op::GreaterEqual:
        return v >= c.value;
    default:
        // Only Equal gets here, as the bool kinds returned above. The tolerance lets 2.00005 match
        // 2.
        return std::fabs(v - c.value) <= 1e-4f;
    }
}

// Transitions are tried in the order of the graph's lines and the first that qualifies wins, so a
// line's place is its priority.
void Animator::step(float seconds) {
    if (states_.empty()) return;
    for (const AnimatorTransition& t : transitions_) {
        // An "any" transition is skipped when its target is already current; otherwise it would
        // restart that state on every step while its conditions hold.
        if (t.from != current_ && !(t.from == -1 && t.to != current_)) continue;
        // time_ advances at the state's rate, so at speed 2 "after 3" passes after 1.5 stepped
        // seconds. The small margin absorbs rounding in the summed steps.
        if (time_ + 1e-6f < t.after) continue;
        bool all = true;
        for (const AnimatorCondition& c : t.conditions) all = all && holds(c);
        if (!all) continue;
        // The old state and its clock must be saved before they are overwritten. A blend still
        // running is replaced: the new one starts from the state just left.
        previous_ = current_;
        previousTime_ = time_;
        current_ = t.to;
        time_ = 0.0f;
        blendElapsed_ = 0.0f;
        blendLength_ = t.blend;
        break;
    }
    // Read after the transition, so a newly entered state already advances in this step. The clock
    // is not wrapped at the clip's end.
    const AnimatorState& s = states_[static_cast<std::size_t>(current_)];
    time_ += seconds * rate(s);
    // The outgoing clip keeps playing at its own rate while it fades, but the blend itself runs on
    // unscaled `seconds`.
    if (previous_ >= 0 && blendElapsed_ < blendLength_) {
        previousTime_ += seconds * rate(states_[static_cast<std::size_t>(previous_)]);
        blendElapsed_ += seconds;
    }
}

// With "pace Speed 2", a Speed of 1 gives a factor of 0.5, 0 gives 0.25 and 10 gives 3. The limits
// apply to this factor, before the state's own speed multiplies it.
float Animator::rate(const AnimatorState& s) const {
    if (s.paceParameter.empty()) return s.speed;
    // Kept within reason, so that a figure nudged along or shot ahead still moves its legs sensibly.
    return s.speed * std::clamp(getFloat(s.paceParameter) / s.paceSpeed, 0.25f, 3.0f);
}

// deltaTime includes the time scale: at scale 0 the clocks stand still, yet a transition whose
// conditions hold can still fire.
void Animator::onLateUpdate() {
    World& w = world();
    step(static_cast<float>(w.deltaTime()));
}

// Loading goes through setGraph, so the text is parsed as it is assigned and a bad line throws
// from there. Reading gives back the lines as they were set.
void Animator::bind(Binder<Animator>& b) {
    b.property<std::vector<std::string>>(
        "graph", [](const Animator& a) { return a.graph(); },
        [](Animator& a, const std::vector<std::string>& lines) { a.setGraph(lines); });
}

} // namespace engine
