// studentday: the desktop player, or with --headless the runner of a scenario or of the autopilot.
// Exit codes: 0 done, 1 an expectation failed, 2 bad usage, script or scene, 3 an action that could
// not be done or a script of the game that failed (the desktop player adds its own: 4 no window, 5 no
// screenshot).
//
// Built twice (app/CMakeLists.txt): `studentday-desktop` with the desktop player, and `studentday`
// without it, which runs headless itself and hands every other run over to the program beside it.
#include <iostream>
#include <string>
#include <vector>

#ifdef STUDENTDAY_DESKTOP_PROGRAM
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#endif

#include "app/runner/command_line.h"
#include "app/runner/value_text.h"
#include "app/session.h"

#ifdef STUDENTDAY_HAS_DESKTOP
#include "app/desktop/desktop.h"
#endif

namespace {

using namespace game::runner;

int usageError(const std::string& message) {
    std::cerr << "studentday: " << printableText(message) << "\n" << usage() << "\n";
    return kExitUsage;
}

int failed(const game::SessionFailure& failure) {
    std::cerr << printableText(failure.message) << "\n";
    if (failure.usage) std::cerr << usage() << "\n";
    return failure.code;
}

#ifdef STUDENTDAY_DESKTOP_PROGRAM
// Replaces this process with the desktop player's program, which lies beside this one, on the same
// arguments; returns only when that could not be done.
int handOverToDesktop(char** argv) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) self = argv[0];
    const std::string program = (self.parent_path() / STUDENTDAY_DESKTOP_PROGRAM).string();
    execv(program.c_str(), argv);
    std::cerr << "studentday: cannot start the desktop player " << printableText(program) << ": "
              << std::strerror(errno) << "\n";
    return 4; // no window
}
#endif

} // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = parseCommandLine(args);
    if (auto* message = std::get_if<std::string>(&parsed)) return usageError(*message);
    AppOptions options = std::get<AppOptions>(std::move(parsed));

    // Every argument is checked before the query is answered.
#ifdef STUDENTDAY_HAS_DESKTOP
    constexpr bool hasDesktop = true;
    desktop::Options desktopOptions;
    if (!options.headless) {
        if (std::string error = desktop::parseOptions(options.rest, desktopOptions); !error.empty())
            return usageError(error);
        if (!options.rest.empty()) return usageError("unknown option '" + options.rest.front() + "'");
        desktopOptions.width = options.viewWidth;
        desktopOptions.height = options.viewHeight;
    }
#elif defined(STUDENTDAY_DESKTOP_PROGRAM)
    constexpr bool hasDesktop = true; // the program handed over to answers the query itself
    if (!options.headless || options.hasDesktopQuery) return handOverToDesktop(argv);
#else
    constexpr bool hasDesktop = false;
    if (options.hasDesktopQuery && !options.rest.empty())
        return usageError("unknown option '" + options.rest.front() + "'");
#endif
    if (options.hasDesktopQuery) return hasDesktop ? 0 : 1;
#ifndef STUDENTDAY_HAS_DESKTOP
    if (!options.headless) return usageError("this build has no desktop player; run it with --headless");
#endif

    auto prepared = game::Session::prepare(options, {std::cout, std::cerr, &std::cin});
    if (auto* failure = std::get_if<game::SessionFailure>(&prepared)) return failed(*failure);
    game::Session& session = *std::get<std::unique_ptr<game::Session>>(prepared);
    if (auto failure = session.start(options.viewWidth, options.viewHeight)) return failed(*failure);

#ifdef STUDENTDAY_HAS_DESKTOP
    if (!options.headless) {
        desktop::BetweenFrames between;
        if (session.runner()) between = [&] { return session.betweenFrames(); };
        const int code = desktop::run(session.world(), session.registry(), desktopOptions, between);
        if (session.runner() && session.runner()->ended()) return session.exitCode();
        return code;
    }
#endif

    while (session.betweenFrames()) session.world().runFrame();
    return session.exitCode();
}
