/*
 * Turns the program's arguments into AppOptions, or into a message about the first problem met.
 * One pass goes left to right, and an option that needs a value pulls the next argument through a
 * shared lambda. Rules that tie two options together wait until the pass is over, so the order
 * they were typed in does not matter.
 */
#include "app/runner/command_line.h"

#include <charconv>

namespace game::runner {

std::string usage() {
    return "usage: studentday [--headless] [--data-dir DIR] [--assets DIR] [--dev-build] [--fps N] "
           "[--timestamps] [--size WxH] [--script FILE|-] [--autoplay [--character 0|1]]\n"
           "       studentday --has-desktop";
}

// The program's own name must not be in `args`, since reading starts at index 0. A repeated option
// overwrites the earlier value.
std::variant<AppOptions, std::string> parseCommandLine(const std::vector<std::string>& args) {
    AppOptions o;
    bool characterGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop's own index, so the loop's ++i then steps past the value. A missing or
        // empty value leaves the index alone.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size() || args[i + 1].empty()) return std::nullopt;
            return args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--has-desktop") {
            o.hasDesktopQuery = true;
        } else if (a == "--dev-build") {
            o.devBuild = true;
        } else if (a == "--timestamps") {
            o.timestamps = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--data-dir") {
            auto v = value();
            if (!v) return "--data-dir needs a folder";
            o.dataDir = *v;
        } else if (a == "--assets") {
            auto v = value();
            if (!v) return "--assets needs a folder";
            o.assets = *v;
        } else if (a == "--script") {
            auto v = value();
            if (!v) return "--script needs a file, or - for standard input";
            o.script = *v;
        } else if (a == "--fps") {
            auto v = value();
            // Zero marks a bad value: a missing number, an overflow and trailing text ("60x") all
            // end up failing the range check below.
            int fps = 0;
            if (v) {
                const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), fps);
                if (ec != std::errc() || end != v->data() + v->size()) fps = 0;
            }
            if (fps < 1 || fps > kMaxFps) return "--fps needs a whole number of frames a second, 1 to 1000";
            o.fps = fps;
        } else if (a == "--size") {
            auto v = value();
            const std::size_t at = v ? v->find('x') : std::string::npos;
            auto readSide = [](std::string_view t, int& out) {
                const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
                return ec == std::errc() && end == t.data() + t.size() && out >= 64 && out <= 8192;
            };
            // "1280x720" splits at index 4 into "1280" and "720"; "1280x720x2" fails because
            // "720x2" is not read to its end. Testing npos first also keeps an absent value from
            // being dereferenced.
            if (at == std::string::npos || !readSide(std::string_view(*v).substr(0, at), o.viewWidth) ||
                !readSide(std::string_view(*v).substr(at + 1), o.viewHeight))
                return "--size needs WIDTHxHEIGHT, each 64 to 8192";
        } else if (a == "--character") {
            auto v = value();
            if (!v || (*v != "0" && *v != "1")) return "--character needs 0 (the boy) or 1 (the girl)";
            o.character = *v == "1" ? 1 : 0;
            // Remembered separately because o.character alone cannot tell an explicit choice from
            // the default.
            characterGiven = true;
        } else {
            o.rest.push_back(a);
        }
    }
    if (characterGiven && !o.autoplay) return "--character goes with --autoplay";
    if (o.script && o.autoplay) return "--script and --autoplay cannot go together";
    // Without --headless, unrecognised arguments are no error and go back to the caller in `rest`.
    if (o.headless && !o.rest.empty()) return "unknown option '" + o.rest.front() + "'";
    return o;
}

} // namespace game::runner
