/*
 * Takes one run from its options to its exit code. prepare does everything that can fail early, in
 * order of cost: it reads and parses a script file, creates the game, then checks the script's
 * names against the game's registry. start then chooses between a runner and a person playing, and
 * launches the first scene. After that, betweenFrames and exitCode ask the runner if there is one
 * and otherwise fall back to the game's own state.
 */
#include "app/session.h"

#include <fstream>

#include "app/runner/scenario.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace game {
namespace {

using namespace runner;

// The script's text, read with a bound on its size, or the reason it cannot be.
std::variant<std::string, SessionFailure> readScript(const std::string& file) {
    const SessionFailure unreadable{kExitUsage, "studentday: cannot read the script " + file, true};
    std::ifstream in(file, std::ios::binary);
    if (!in) return unreadable;
    std::string text;
    char buffer[65536];
    // The last read usually comes up short and sets the stream to failed, yet still delivers
    // bytes; the gcount test keeps them. The size is tested after each block, so at most one block
    // beyond the limit is held.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > ScenarioLimits::maxBytes)
            return SessionFailure{kExitUsage,
                                  "studentday: the script " + file + " is larger than " +
                                      std::to_string(ScenarioLimits::maxBytes) + " bytes",
                                  true};
    }
    // Reaching the end also leaves the stream failed, so only bad() separates a real read error
    // from a normal finish.
    if (in.bad()) return unreadable;
    return text;
}

} // namespace

std::variant<std::unique_ptr<Session>, SessionFailure>
Session::prepare(const AppOptions& options, SessionStreams streams, bool laterScenesAfterLaunch) {
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<Session> session(new Session(options, streams));
    // A script file is read and parsed before the game is set up, so that a bad line is reported at
    // once; standard input is read line by line as the run goes.
    if (options.script && *options.script == "-" && !streams.in)
        return SessionFailure{kExitUsage, "studentday: there is no standard input to read the script from",
                              true};
    if (options.script && *options.script != "-") {
        auto text = readScript(*options.script);
        if (auto* failure = std::get_if<SessionFailure>(&text)) return std::move(*failure);
        auto parsed = parseScenario(std::get<std::string>(text), *options.script);
        if (auto* error = std::get_if<ScenarioError>(&parsed))
            return SessionFailure{kExitUsage, error->text(*options.script)};
        session->scenario_ = std::get<Scenario>(std::move(parsed));
    }

    GameSetup setup;
    if (options.assets) setup.assets = *options.assets;
    setup.dataDir = options.dataDir;
    setup.developmentBuild = options.devBuild;
    setup.fps = options.fps;
    setup.laterScenesAfterLaunch = laterScenesAfterLaunch;
    auto created = Game::create(setup);
    if (auto* error = std::get_if<std::string>(&created))
        return SessionFailure{kExitUsage, "studentday: " + *error};
    session->game_ = std::get<std::unique_ptr<Game>>(std::move(created));
    // This has to follow the creation of the game, because registry() goes through game_. The
    // check may also rewrite targets in the stored scenario, which is the one start() plays.
    if (session->scenario_)
        if (auto error = checkScenario(*session->scenario_, session->registry()))
            return SessionFailure{kExitUsage, error->text(session->scenario_->name)};
    return session;
}

Session::~Session() {
    // The sink holds a pointer to the caller's output stream, so it must not stay in the global
    // log after the session.
    if (logSink_) engine::log().removeSink(logSink_);
}

std::optional<SessionFailure> Session::start(int viewWidth, int viewHeight) {
    const bool linesFromInput = options_.script && *options_.script == "-";
    // A headless run without any script gets a runner as well, and plays an empty scenario.
    if (scenario_ || linesFromInput || options_.autoplay || options_.headless) {
        runner_.emplace(world(), registry(), streams_.out, streams_.err,
                        RunnerSettings{.timestamps = options_.timestamps,
                                       .viewWidth = viewWidth,
                                       .viewHeight = viewHeight});
        // The autopilot comes first: with it switched on, a script given as well is not played.
        if (options_.autoplay)
            runner_->autoplay(options_.character);
        else if (linesFromInput)
            runner_->playLines(*streams_.in, "stdin");
        else
            runner_->play(scenario_ ? std::move(*scenario_) : Scenario{});
    } else {
        logSink_ = engine::log().addSink([out = &streams_.out](const engine::LogLine& line) {
            *out << engine::levelName(line.level) << ": " << line.text << "\n";
            out->flush();
        });
        game_->returnToMainMenuOnFault();
    }
    // The runner or log sink is set up before the launch, so it is already in place while the
    // first scene starts.
    if (!game_->launch()) {
        streams_.out.flush();
        return SessionFailure{kExitUsage, "studentday: the first scene could not be started"};
    }
    return std::nullopt;
}

bool Session::betweenFrames() {
    // Without a runner the run lasts until the world is asked to quit.
    return runner_ ? runner_->betweenFrames() : !world().quitRequested();
}

int Session::exitCode() const {
    return runner_ ? runner_->exitCode() : kExitDone;
}

} // namespace game
