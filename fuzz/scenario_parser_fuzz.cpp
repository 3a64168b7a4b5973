// The scenario parser: any bytes are either refused with a message naming a line of the input, or
// read into commands that each read again, alone, as the same kind of command.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "app/runner/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto result = game::runner::parseScenario(text, "fuzz");
    if (const auto* error = std::get_if<game::runner::ScenarioError>(&result)) {
        if (error->message.empty() || error->line < 0) std::abort();
        std::size_t lines = 1;
        for (char c : text) lines += c == '\n';
        if (static_cast<std::size_t>(error->line) > lines) std::abort();
        return 0;
    }
    for (const auto& command : std::get<game::runner::Scenario>(result).commands) {
        auto again = game::runner::parseScenario(command.text, "fuzz");
        const auto* scenario = std::get_if<game::runner::Scenario>(&again);
        if (!scenario || scenario->commands.size() != 1 || scenario->commands[0].kind != command.kind)
            std::abort();
    }
    return 0;
}
