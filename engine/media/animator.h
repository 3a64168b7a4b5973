#pragma once
// Animator: the named bool and float parameters of a model's animation state machine. The game
// only writes them; tests and the inspector read them back.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Animator : public Component {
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
    std::vector<std::pair<std::string, bool>> bools_;
    std::vector<std::pair<std::string, float>> floats_;
};

} // namespace engine
