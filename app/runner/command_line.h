#pragma once
// The app's command line:
//
//   studentday [--headless] [--data-dir DIR] [--assets DIR] [--dev-build] [--fps N] [--timestamps]
//              [--size WxH] [--script FILE|-] [--autoplay [--character 0|1]] [desktop player options]
//   studentday --has-desktop      exit 0 when this build has the desktop player
//
// Parsing is a pure function; options it does not know are left for the desktop player, and in a
// headless run they are a usage error.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace game::runner {

struct AppOptions {
    bool headless = false;
    bool hasDesktopQuery = false;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> assets;
    bool devBuild = false;
    int fps = 60;
    bool timestamps = false;
    std::optional<std::string> script; // a file, or "-" for standard input
    int viewWidth = 1280;              // the view's size in pixels (the window's on the desktop)
    int viewHeight = 720;
    bool autoplay = false;
    int character = 0;
    std::vector<std::string> rest; // for the desktop player
};

inline constexpr int kMaxFps = 1000;

// The options, or the message of a usage error.
std::variant<AppOptions, std::string> parseCommandLine(const std::vector<std::string>& args);

std::string usage();

} // namespace game::runner
