#pragma once
// What the save loop writes at each step, shared by the loop (tools/save_loop.cpp) and the test that
// kills it: consecutive steps differ in every value, and the preference text alternates in length.
#include <cstdint>

#include "state/progress_codec.h"

namespace tools {

inline game::ProgressValues progressAt(std::int64_t step) {
    return {static_cast<std::int32_t>(2 + step), static_cast<std::int32_t>(step % 2)};
}

inline constexpr const char* kPrefsKey = "saves";

inline int prefsAt(std::int64_t step) {
    return step % 2 == 0 ? static_cast<int>(step) : -1000000000 + static_cast<int>(step);
}

} // namespace tools
