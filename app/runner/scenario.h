#pragma once
// Scenario scripts: one command a line, `#` starts a comment (at the start of a line, or after a
// blank outside double quotes). Parsing is a pure function that either gives every command or one
// message naming the line; names of classes, operations and fields are checked against the class
// registry afterwards (checkScenario), still before anything runs.
//
//   wait S | frames N | press Class.method[(ARG)] | walk-to task|OBJ | drive-to task|OBJ |
//   teleport OBJ | call Class.method[(ARG)] | ads NETWORK KIND fill|nofill|latency S | ad-close |
//   print EXPR | expect EXPR VALUE | scene | quit | stick X Y S | drag DX DY | tap OBJ
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>

#include "app/runner/expr.h"

namespace engine {
class Registry;
}

namespace game::runner {

// An operation of a class, with its argument when it takes one: SelectionScene.LevelSelectionBtnFun(3).
struct Operation {
    std::string className;
    std::string method;
    std::optional<int> argument;
    std::string text() const;
};

// What walk-to, drive-to and teleport aim at: the current task trigger, an object path from the
// scene root, or an object-valued expression.
struct Target {
    enum class Kind { Task, Path, Expression };
    Kind kind = Kind::Task;
    std::string path;
    std::optional<Expr> expr;
    std::string text;
};

struct AdsSetting {
    enum class Mode { Fill, NoFill, Latency };
    std::string network; // admob, audience, video
    std::string kind;    // banner, interstitial, rewarded, or a video placement
    Mode mode = Mode::Fill;
    double latency = 0;
};

struct Command {
    enum class Kind {
        Wait,
        Frames,
        Press,
        WalkTo,
        DriveTo,
        Teleport,
        Call,
        Ads,
        AdClose,
        Print,
        Expect,
        Scene,
        Quit,
        Stick,
        Drag,
        Tap
    };
    Kind kind;
    int line = 0;
    std::string text;         // the line as written, without its comment
    double seconds = 0;       // wait
    long frames = 0;          // frames
    Operation operation;      // press, call
    Target target;            // walk-to, drive-to, teleport, tap
    AdsSetting ads;           // ads
    std::optional<Expr> expr; // print, expect
    std::string expected;     // expect: the value as written
    glm::vec2 axes{0.0f};     // stick: x, y in -1..1; drag: fractions of the view
};

struct Scenario {
    std::string name; // the file name, for messages
    std::vector<Command> commands;
};

struct ScenarioError {
    int line = 0; // 0: the file as a whole
    std::string message;
    std::string text(std::string_view fileName) const; // "NAME:LINE: MESSAGE"
};

// Limits that keep a hostile script from costing unbounded memory or time.
struct ScenarioLimits {
    static constexpr std::size_t maxBytes = 4u << 20;
    static constexpr std::size_t maxLineLength = 4096;
    static constexpr double maxWaitSeconds = 1e6;
    static constexpr long maxFrames = 100'000'000;
};

std::variant<Scenario, ScenarioError> parseScenario(std::string_view text, std::string name);

// The first command whose names the registry does not know, as an error; none when all are known.
// Expressions in walk-to, drive-to and teleport whose first name is no class are taken as paths.
std::optional<ScenarioError> checkScenario(Scenario& scenario, const engine::Registry& registry);

} // namespace game::runner
