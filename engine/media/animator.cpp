#include "engine/media/animator.h"

namespace engine {

bool Animator::hasParameter(std::string_view name) const {
    for (const auto& [n, v] : bools_)
        if (n == name) return true;
    for (const auto& [n, v] : floats_)
        if (n == name) return true;
    return false;
}

std::vector<std::string> Animator::parameterNames() const {
    std::vector<std::string> out;
    for (const auto& [n, v] : bools_) out.push_back(n);
    for (const auto& [n, v] : floats_) out.push_back(n);
    return out;
}

} // namespace engine
