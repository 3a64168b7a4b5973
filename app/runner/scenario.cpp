// Scenario scripts: reading lines into commands, then checking their names against the registry.
//
// Sections: pieces of a line · commands · checking
#include "app/runner/scenario.h"

#include <charconv>
#include <cmath>

#include "app/runner/value_text.h"
#include "engine/scene/binder.h"

namespace game::runner {

// Builds the form used in error messages, such as `Menu.open(3)` with an argument and `Menu.open`
// without one. The parentheses appear only when an argument was given, so an argument of 0 still
// shows as `(0)`.
std::string Operation::text() const {
    return className + "." + method + (argument ? "(" + std::to_string(*argument) + ")" : "");
}

std::string ScenarioError::text(std::string_view fileName) const {
    std::string out(fileName);
    if (line > 0) out += ":" + std::to_string(line);
    // The whole string is escaped at the end, since both the file name and the message, which
    // often quotes words of the script, can hold arbitrary bytes.
    return printableText(out + ": " + message);
}

// --- pieces of a line ----------------------------------------------------------------------------

namespace {

// The carriage return counts as a blank so that lines ending in CR LF parse like lines ending in
// LF. The line feed is absent because parseScenario has already split on it.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Only moves the ends of the view, so the result points into the caller's text and must not
// outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The line without its comment: `#` at the start or after a blank, outside double quotes.
std::string_view withoutComment(std::string_view line) {
    // Quote state is tracked from the start of the line, so a `#` inside a quoted text stays part
    // of that text.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A backslash inside quotes skips the next character, so an escaped quote does not end
            // the text. At the end of the line the extra step only ends the loop.
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            // A quote opens a quoted stretch wherever it stands, even in the middle of a word.
            quoted = true;
        } else if (c == '#' && (i == 0 || isBlank(line[i - 1]))) {
            // In `wait 2 # pause` the blank before `#` makes it a comment and leaves `wait 2 `. In
            // `tap Crate#2` there is no blank before it, so the name stays whole.
            return line.substr(0, i);
        }
    }
    // Also reached when a quote is never closed: every later `#` then counts as quoted and the
    // line is kept whole.
    return line;
}

// The first word and what follows it (trimmed).
std::pair<std::string_view, std::string_view> splitWord(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && !isBlank(s[i])) ++i;
    // With no blank in the text, i equals its size and the second part is empty, which is how
    // callers see that nothing follows.
    return {s.substr(0, i), trim(s.substr(i))};
}

// Reads a whole text as seconds from 0 to max. A rejected value may already have been written to
// out, so callers must drop the result when this returns false.
bool readSeconds(std::string_view s, double max, double& out) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars stops at the first character it cannot use, so the end test is what rejects
    // `2.5s`. It also accepts `inf` and `nan`, which the finite test turns away.
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out) && out >= 0 && out <= max;
}

// A number from `least` to `most`.
bool readNumber(std::string_view s, double least, double most, double& out) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out) && out >= least &&
           out <= most;
}

// Reads a whole number from 0 to max. The text must be digits to the end, so `10.5` fails at the
// dot, and a number too large for long fails through ec.
bool readWhole(std::string_view s, long max, long& out) {
    // The sign is refused up front because `-0` would otherwise read as 0 and pass the range test.
    if (s.empty() || s.front() == '-') return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= 0 && out <= max;
}

bool isIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isIdentChar(char c) {
    return isIdentStart(c) || (c >= '0' && c <= '9');
}

// Cuts an identifier off the front of s and moves s past it. When none starts there, it returns an
// empty view and leaves s as it was, so callers test the result for emptiness.
std::string_view takeIdent(std::string_view& s) {
    std::size_t i = 0;
    if (s.empty() || !isIdentStart(s[0])) return {};
    while (i < s.size() && isIdentChar(s[i])) ++i;
    const auto ident = s.substr(0, i);
    s.remove_prefix(i);
    return ident;
}

// Class.method or Class.method(ARG), the whole text.
std::optional<Operation> readOperation(std::string_view s, std::string& why) {
    // The text is consumed from the left: class name, dot, method name, then an optional argument
    // in parentheses. Each failure sets why before returning nothing.
    Operation op;
    op.className = std::string(takeIdent(s));
    if (op.className.empty() || s.empty() || s.front() != '.') {
        why = "expected Class.method or Class.method(ARG)";
        return std::nullopt;
    }
    s.remove_prefix(1);
    op.method = std::string(takeIdent(s));
    if (op.method.empty()) {
        why = "expected an operation name after '" + op.className + ".'";
        return std::nullopt;
    }
    if (!s.empty()) {
        // Nothing may stand between the name and the parenthesis, so `Menu.open (3)` is refused. A
        // lone `(` fails here too, as its last character is not `)`; the text below therefore has
        // at least two characters and the subtraction cannot wrap.
        if (s.front() != '(' || s.back() != ')') {
            why = "expected (ARG) or nothing after " + op.className + "." + op.method;
            return std::nullopt;
        }
        // Blanks inside the parentheses are allowed, so `( 3 )` reads as 3.
        const std::string_view arg = trim(s.substr(1, s.size() - 2));
        int value = 0;
        const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), value);
        // Empty parentheses, `3.5` and a number beyond the range of int all end here; a negative
        // number is accepted. Leaving the parentheses out altogether is the way to give no
        // argument.
        if (arg.empty() || ec != std::errc() || end != arg.data() + arg.size()) {
            why = "the argument of " + op.className + "." + op.method + " must be a whole number";
            return std::nullopt;
        }
        op.argument = value;
    }
    return op;
}

// Decides what a target is from its spelling alone: the word `task`, then an expression that uses
// up the whole text, then a path. taskAllowed only changes the message for an empty text; a caller
// that cannot use the task must test the kind itself, as tap does.
std::optional<Target> readTarget(std::string_view s, bool taskAllowed, std::string& why) {
    Target t;
    // The original spelling is kept because checkScenario may later turn an expression back into a
    // path.
    t.text = std::string(s);
    if (s.empty()) {
        why = taskAllowed ? "expected 'task' or an object" : "expected an object";
        return std::nullopt;
    }
    if (s == "task") {
        t.kind = Target::Kind::Task;
        return t;
    }
    // An expression when it reads as one to the end; whether its class exists is checked later,
    // and a path otherwise ("World/Home/Door").
    const bool path = s.find('/') != std::string_view::npos && s.substr(0, 5) != "find(";
    // A slash normally marks a path, so such a text is never tried as an expression. The exception
    // is a text starting with `find(`, whose argument may itself contain slashes.
    if (!path) {
        ExprParse p = parseExpr(s);
        // Both tests matter: a parse that stops early describes only the beginning of the text, so
        // that text is treated as a path instead.
        if (p.expr && p.length == s.size()) {
            t.kind = Target::Kind::Expression;
            t.expr = std::move(p.expr);
            return t;
        }
        // A text starting with `find(` is meant as an expression, so a mistake in it is reported
        // here rather than becoming a path that names no object.
        if (s.substr(0, 5) == "find(") {
            why = p.error.empty() ? "unexpected text after the expression" : p.error;
            return std::nullopt;
        }
    }
    t.kind = Target::Kind::Path;
    t.path = std::string(s);
    return t;
}

// The caller must have checked the network first, because every network other than video falls
// through to the fixed list of kinds.
bool knownAdKind(std::string_view network, std::string_view kind) {
    if (network == "video") {
        // Video placements are free names, so only their characters are checked: letters, digits,
        // `_`, `-` and `.`, in any order but at least one.
        if (kind.empty()) return false;
        for (char c : kind)
            if (!isIdentChar(c) && c != '-' && c != '.') return false;
        return true;
    }
    return kind == "banner" || kind == "interstitial" || kind == "rewarded";
}

// --- commands ------------------------------------------------------------------------------------

std::optional<Command> readCommand(std::string_view word, std::string_view rest, std::string& why) {
    // The empty braces matter, since kind has no default of its own in Command and would otherwise
    // be left unset. Each branch below fills only the fields its command uses; parseScenario adds
    // the line number and text.
    Command c{};
    // Shared by the commands that stand alone. It captures c, rest and why by reference and so
    // sets the kind on the same command the other branches fill.
    auto noArguments = [&](Command::Kind kind) -> std::optional<Command> {
        if (!rest.empty()) {
            why = std::string(word) + " takes no arguments";
            return std::nullopt;
        }
        c.kind = kind;
        return c;
    };
    if (word == "wait") {
        c.kind = Command::Kind::Wait;
        // The limits are written out in this message and in the one for frames, so a change to
        // ScenarioLimits needs the same change in the texts.
        if (!readSeconds(rest, ScenarioLimits::maxWaitSeconds, c.seconds)) {
            why = "wait needs a number of seconds from 0 to 1000000";
            return std::nullopt;
        }
        return c;
    }
    if (word == "frames") {
        c.kind = Command::Kind::Frames;
        if (!readWhole(rest, ScenarioLimits::maxFrames, c.frames)) {
            why = "frames needs a whole number of frames from 0 to 100000000";
            return std::nullopt;
        }
        return c;
    }
    if (word == "press" || word == "call") {
        c.kind = word == "press" ? Command::Kind::Press : Command::Kind::Call;
        // The rest of the line is passed whole, so anything after the closing parenthesis makes
        // the operation invalid.
        auto op = readOperation(rest, why);
        if (!op) return std::nullopt;
        c.operation = std::move(*op);
        return c;
    }
    if (word == "walk-to" || word == "drive-to" || word == "teleport") {
        c.kind = word == "walk-to"    ? Command::Kind::WalkTo
                 : word == "drive-to" ? Command::Kind::DriveTo
                                      : Command::Kind::Teleport;
        auto target = readTarget(rest, true, why);
        if (!target) {
            // The reason from readTarget does not know which command asked, so the command word is
            // put in front.
            why = std::string(word) + ": " + why;
            return std::nullopt;
        }
        c.target = std::move(*target);
        return c;
    }
    if (word == "ads") {
        c.kind = Command::Kind::Ads;
        // Peels words off one at a time: `video intro latency 2.5` gives network `video`, kind
        // `intro`, mode `latency` and leaves `2.5` in afterMode.
        auto [network, afterNetwork] = splitWord(rest);
        auto [kind, afterKind] = splitWord(afterNetwork);
        auto [mode, afterMode] = splitWord(afterKind);
        if (network != "admob" && network != "audience" && network != "video") {
            why = "ads: the network must be admob, audience or video, not '" + std::string(network) + "'";
            return std::nullopt;
        }
        if (!knownAdKind(network, kind)) {
            why = network == "video" ? "ads video: expected a placement name"
                                     : "ads: the kind must be banner, interstitial or rewarded, not '" +
                                           std::string(kind) + "'";
            return std::nullopt;
        }
        c.ads.network = std::string(network);
        c.ads.kind = std::string(kind);
        if (mode == "fill" || mode == "nofill") {
            if (!afterMode.empty()) {
                why = "ads: nothing may follow " + std::string(mode);
                return std::nullopt;
            }
            c.ads.mode = mode == "fill" ? AdsSetting::Mode::Fill : AdsSetting::Mode::NoFill;
            return c;
        }
        if (mode == "latency") {
            c.ads.mode = AdsSetting::Mode::Latency;
            // The whole remainder must be the number, so extra words after the latency are refused
            // by the same test.
            if (!readSeconds(afterMode, 3600, c.ads.latency)) {
                why = "ads: latency needs a number of seconds from 0 to 3600";
                return std::nullopt;
            }
            return c;
        }
        why = "ads: expected fill, nofill or latency S after the kind";
        return std::nullopt;
    }
    if (word == "stick") {
        c.kind = Command::Kind::Stick;
        auto [x, afterX] = splitWord(rest);
        auto [y, afterY] = splitWord(afterX);
        double vx = 0, vy = 0;
        // For `stick 0 1 2.5`, x is `0`, y is `1` and afterY is `2.5`. A missing number leaves an
        // empty view, which the readers refuse, so no separate count is needed.
        if (!readNumber(x, -1, 1, vx) || !readNumber(y, -1, 1, vy) ||
            !readSeconds(afterY, ScenarioLimits::maxWaitSeconds, c.seconds)) {
            why = "stick needs X and Y from -1 to 1 and a number of seconds: stick 0 1 2.5";
            return std::nullopt;
        }
        c.axes = {static_cast<float>(vx), static_cast<float>(vy)};
        return c;
    }
    if (word == "drag") {
        c.kind = Command::Kind::Drag;
        // Here y is everything after the first word, so a third number makes it something like
        // `0.5 1`, which readNumber refuses at the blank.
        auto [x, y] = splitWord(rest);
        double dx = 0, dy = 0;
        if (!readNumber(x, -10, 10, dx) || !readNumber(y, -10, 10, dy)) {
            why = "drag needs DX and DY, fractions of the view's width and height from -10 to 10";
            return std::nullopt;
        }
        c.axes = {static_cast<float>(dx), static_cast<float>(dy)};
        return c;
    }
    if (word == "tap") {
        c.kind = Command::Kind::Tap;
        auto target = readTarget(rest, false, why);
        // readTarget still recognises `task` when told it is not allowed, so that kind has to be
        // refused here.
        if (!target || target->kind == Target::Kind::Task) {
            why = "tap: expected a UI object";
            return std::nullopt;
        }
        c.target = std::move(*target);
        return c;
    }
    if (word == "ad-close") return noArguments(Command::Kind::AdClose);
    if (word == "scene") return noArguments(Command::Kind::Scene);
    if (word == "quit") return noArguments(Command::Kind::Quit);
    if (word == "print" || word == "expect") {
        c.kind = word == "print" ? Command::Kind::Print : Command::Kind::Expect;
        // The expression ends where the parser stops, not at a blank. What follows p.length is an
        // error for print and the required value for expect.
        ExprParse p = parseExpr(rest);
        if (!p.expr) {
            why = std::string(word) + ": " + p.error;
            return std::nullopt;
        }
        const std::string_view after = trim(rest.substr(p.length));
        if (c.kind == Command::Kind::Print && !after.empty()) {
            why = "print takes one expression; unexpected '" + std::string(after) + "'";
            return std::nullopt;
        }
        if (c.kind == Command::Kind::Expect && after.empty()) {
            why = "expect needs an expression and the value it should have";
            return std::nullopt;
        }
        c.expr = std::move(p.expr);
        // Stored as written, quotes included. For print it is empty.
        c.expected = std::string(after);
        return c;
    }
    why = "unknown command '" + std::string(word) + "'";
    return std::nullopt;
}

} // namespace

// Works on the text alone, without the registry. The first bad line ends the parse with its error,
// so a caller never gets part of a scenario.
std::variant<Scenario, ScenarioError> parseScenario(std::string_view text, std::string name) {
    if (text.size() > ScenarioLimits::maxBytes)
        return ScenarioError{0, "the script is larger than " + std::to_string(ScenarioLimits::maxBytes) +
                                    " bytes"};
    Scenario scenario;
    scenario.name = std::move(name);
    int lineNumber = 0;
    while (!text.empty()) {
        // Blank and comment lines are counted too, so the numbers in messages match the file.
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a line feed; then all remaining text is taken and the loop ends.
        // A line feed at the very end does not produce an extra empty line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Measured before trimming, so a long comment or trailing blanks count towards the limit
        // as well.
        if (line.size() > ScenarioLimits::maxLineLength)
            return ScenarioError{lineNumber, "the line is longer than " +
                                                 std::to_string(ScenarioLimits::maxLineLength) +
                                                 " characters"};
        line = trim(withoutComment(line));
        if (line.empty()) continue;
        // The line is trimmed and not empty, so word holds at least one character.
        const auto [word, rest] = splitWord(line);
        std::string why;
        auto command = readCommand(word, rest, why);
        if (!command) return ScenarioError{lineNumber, why};
        command->line = lineNumber;
        command->text = std::string(line);
        scenario.commands.push_back(std::move(*command));
    }
    return scenario;
}

// --- checking ------------------------------------------------------------------------------------

namespace {

// Returns an empty string when the operation is fine, otherwise the reason. needsInstance is true
// for call and false for press, and it adds two demands: a script class and an argument wherever
// the method takes one.
std::string checkOperation(const Operation& op, const engine::Registry& registry, bool needsInstance) {
    const engine::ClassInfo* info = registry.find(op.className);
    if (!info) return "no class named '" + op.className + "'";
    if (needsInstance && !info->isScript) return op.className + " is not a script class";
    const engine::MethodInfo* m = info->method(op.method);
    if (!m) return "no operation named '" + op.method + "' in class " + op.className;
    // A press with the argument missing passes this check; only call is refused.
    if (m->takesInt && !op.argument && needsInstance)
        return op.text() + " needs an argument: " + op.text() + "(N)";
    // A superfluous argument is refused for both commands.
    if (!m->takesInt && op.argument) return op.className + "." + op.method + " takes no argument";
    return "";
}

} // namespace

// Changes the scenario while checking it: some targets are turned from expressions into paths. Run
// it before the scenario is played, and use the same object afterwards. It stops at the first
// error, and targets before that point may already be converted.
std::optional<ScenarioError> checkScenario(Scenario& scenario, const engine::Registry& registry) {
    for (Command& c : scenario.commands) {
        std::string why;
        switch (c.kind) {
        case Command::Kind::Press:
            why = checkOperation(c.operation, registry, false);
            break;
        case Command::Kind::Call:
            why = checkOperation(c.operation, registry, true);
            break;
        case Command::Kind::Print:
        case Command::Kind::Expect:
            why = checkExpr(*c.expr, registry);
            break;
        case Command::Kind::WalkTo:
        case Command::Kind::DriveTo:
        case Command::Kind::Teleport:
        case Command::Kind::Tap:
            // Parsing had no registry, so a dotted object name can look like a member of a class.
            // If no class has the first name, the original text becomes the path and the
            // expression is dropped, keeping kind and contents in step.
            if (c.target.kind == Target::Kind::Expression && c.target.expr->head == Expr::Head::Member &&
                !registry.find(c.target.expr->className)) {
                // Not a class: an object at the scene root with a dot in its name.
                c.target.kind = Target::Kind::Path;
                c.target.path = c.target.text;
                c.target.expr.reset();
            } else if (c.target.kind == Target::Kind::Expression) {
                why = checkExpr(*c.target.expr, registry);
            }
            break;
        // The remaining kinds name no class; their arguments were fully checked while parsing.
        default:
            break;
        }
        if (!why.empty()) return ScenarioError{c.line, why};
    }
    return std::nullopt;
}

} // namespace game::runner
