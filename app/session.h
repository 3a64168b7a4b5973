#pragma once
// Session: one run of the app, from its options to its exit code, the same for the headless runner,
// the desktop player and the page. It reads and checks the scenario script, sets up the game, puts
// the runner on it when the options ask for one (a script, the autopilot, a headless run) and says,
// before each world frame, whether the run goes on. The platforms add only their own: a window or a
// canvas, input, sound, pacing (app/player/frame_pacer.h) and the picture, which each of them draws
// at the same point of the frame: passed to World::runFrame, at its render point (after the late
// updates, before a requested scene load is applied).
//
//   auto prepared = Session::prepare(options, {std::cout, std::cerr, &std::cin});
//   Session& session = *std::get<std::unique_ptr<Session>>(prepared);  // or a failure to report
//   session.start(1280, 720);               // the runner on that view, then scene index 0
//   while (session.betweenFrames()) session.world().runFrame();
//   return session.exitCode();
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "app/game.h"
#include "app/runner/command_line.h"
#include "app/runner/runner.h"

namespace game {

// Where the run's lines go; `in` is standard input, for `--script -` (none where there is none).
struct SessionStreams {
    std::ostream& out;
    std::ostream& err;
    std::istream* in = nullptr;
};

// Why a session did not start: the message for standard error and the exit code. A usage error
// (the command line, a script that cannot be read) is worth the usage line after it.
struct SessionFailure {
    int code = runner::kExitUsage;
    std::string message;
    bool usage = false;
};

class Session {
public:
    // Reads, size-checks and parses the scenario script, sets up the game (every scene validated,
    // or with `laterScenesAfterLaunch` the first, the others left to Game::checkLaterScenes) and
    // checks the scenario against its classes; nothing runs yet.
    static std::variant<std::unique_ptr<Session>, SessionFailure>
    prepare(const runner::AppOptions& options, SessionStreams streams, bool laterScenesAfterLaunch = false);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The runner, measuring taps and screen places on a view of that size; without one (a person
    // plays) the log goes to `out` and a failing script takes the player back to the main menu. Then
    // scene index 0, like an app launch. A failure when the first scene cannot be started.
    std::optional<SessionFailure> start(int viewWidth, int viewHeight);

    // Before each world frame: the runner's steps. False once the run is over: the script's end or
    // `quit` (the runner's), or the game's own quit.
    bool betweenFrames();
    // The runner's exit code; 0 when a person played.
    int exitCode() const;

    Game& game() { return *game_; }
    engine::World& world() { return game_->world(); }
    const engine::Registry& registry() const { return game_->registry(); }
    // None while a person plays.
    runner::Runner* runner() { return runner_ ? &*runner_ : nullptr; }

private:
    Session(const runner::AppOptions& options, SessionStreams streams)
        : options_(options), streams_(streams) {}

    runner::AppOptions options_;
    SessionStreams streams_;
    std::optional<runner::Scenario> scenario_;
    std::unique_ptr<Game> game_;
    std::optional<runner::Runner> runner_;
    int logSink_ = 0;
};

} // namespace game
