// studentday: the desktop player, or with --headless the runner of a scenario or of the autopilot.
// Exit codes: 0 done, 1 an expectation failed, 2 bad usage, script or scene, 3 an action that could
// not be done or a script of the game that failed (the desktop player adds its own: 4 no window, 5 no
// screenshot).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/runner/command_line.h"
#include "app/runner/runner.h"
#include "app/runner/scenario.h"
#include "app/runner/value_text.h"

#ifdef STUDENTDAY_HAS_DESKTOP
#include "app/desktop/desktop.h"
#endif

namespace {

using namespace game::runner;

int usageError(const std::string& message) {
    std::cerr << "studentday: " << printableText(message) << "\n" << usage() << "\n";
    return kExitUsage;
}

// The script's text, or the message why it cannot be read.
std::optional<std::string> readScript(const std::string& file, std::string& why) {
    std::string text;
    auto readAll = [&](std::istream& in) {
        char buffer[65536];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            text.append(buffer, static_cast<std::size_t>(in.gcount()));
            if (text.size() > ScenarioLimits::maxBytes) {
                why = "the script " + file + " is larger than " + std::to_string(ScenarioLimits::maxBytes) +
                      " bytes";
                return false;
            }
        }
        return !in.bad();
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot read the script " + file;
        return std::nullopt;
    }
    if (!readAll(in)) {
        if (why.empty()) why = "cannot read the script " + file;
        return std::nullopt;
    }
    return text;
}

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
#else
    constexpr bool hasDesktop = false;
    if (options.hasDesktopQuery && !options.rest.empty())
        return usageError("unknown option '" + options.rest.front() + "'");
#endif
    if (options.hasDesktopQuery) return hasDesktop ? 0 : 1;
#ifndef STUDENTDAY_HAS_DESKTOP
    if (!options.headless) return usageError("this build has no desktop player; run it with --headless");
#endif

    // A script file is read and parsed before the game is set up, so that a bad line is reported at
    // once; standard input is read line by line as the run goes.
    std::optional<Scenario> scenario;
    const bool linesFromInput = options.script && *options.script == "-";
    if (options.script && !linesFromInput) {
        std::string why;
        auto text = readScript(*options.script, why);
        if (!text) return usageError(why);
        auto result = parseScenario(*text, *options.script == "-" ? "stdin" : *options.script);
        if (auto* error = std::get_if<ScenarioError>(&result)) {
            std::cerr << error->text(*options.script == "-" ? "stdin" : *options.script) << "\n";
            return kExitUsage;
        }
        scenario = std::get<Scenario>(std::move(result));
    }

    game::GameSetup setup;
    if (options.assets) setup.assets = *options.assets;
    setup.dataDir = options.dataDir;
    setup.developmentBuild = options.devBuild;
    setup.fps = options.fps;
    auto created = game::Game::create(setup);
    if (auto* error = std::get_if<std::string>(&created)) {
        std::cerr << "studentday: " << printableText(*error) << "\n";
        return kExitUsage;
    }
    auto& game = *std::get<std::unique_ptr<game::Game>>(created);
    if (scenario)
        if (auto error = checkScenario(*scenario, game.registry())) {
            std::cerr << error->text(scenario->name) << "\n";
            return kExitUsage;
        }

    std::optional<Runner> runner;
    if (scenario || linesFromInput || options.autoplay || options.headless) {
        runner.emplace(game.world(), game.registry(), std::cout, std::cerr,
                       RunnerSettings{.timestamps = options.timestamps,
                                      .viewWidth = options.viewWidth,
                                      .viewHeight = options.viewHeight});
        if (options.autoplay)
            runner->autoplay(options.character);
        else if (linesFromInput)
            runner->playLines(std::cin, "stdin");
        else
            runner->play(scenario ? std::move(*scenario) : Scenario{});
    }
    if (!game.launch()) {
        std::cout.flush();
        std::cerr << "studentday: the first scene could not be started\n";
        return kExitUsage;
    }

#ifdef STUDENTDAY_HAS_DESKTOP
    if (!options.headless) {
        desktop::BetweenFrames between;
        if (runner)
            between = [&](long) { return runner->betweenFrames(); };
        else
            game.returnToMainMenuOnFault();
        const int code = desktop::run(game.world(), game.registry(), desktopOptions, between);
        if (runner && runner->ended()) return runner->exitCode();
        return code;
    }
#endif

    while (runner->betweenFrames()) game.world().runFrame();
    return runner->exitCode();
}
