// save_loop: saves the progress file or the preference file over and over, the way the game does,
// so that a test can kill it at any moment and look at what is left.
//
//   save_loop progress|prefs DIR FIRST COUNT
//
// Step i (FIRST <= i < FIRST + COUNT) stores the values of tools::progressAt(i) / prefsAt(i) in the
// data folder DIR. Before a step it writes "b i" to standard output, after it "d i", each line with
// one write(2), so the reader knows which step was under way when the process died. A failed save
// ends the program with exit code 1 and the reason on standard error.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/services/paths.h"
#include "engine/services/prefs.h"
#include "state/game_data_helper.h"
#include "state/game_save_data.h"
#include "tools/save_loop_values.h"

namespace {

bool report(char what, long long step) {
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%c %lld\n", what, step);
    for (;;) {
        const ssize_t written = ::write(STDOUT_FILENO, line, static_cast<std::size_t>(n));
        if (written == n) return true;
        if (written < 0 && errno == EINTR) continue;
        return false; // the reader is gone
    }
}

bool parseCount(const char* text, long long& value) {
    const std::string_view s(text);
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc{} && end == s.data() + s.size() && value >= 0;
}

int usage() {
    std::fputs("usage: save_loop progress|prefs DIR FIRST COUNT\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) return usage();
    const std::string_view kind = argv[1];
    long long first = 0, count = 0;
    if ((kind != "progress" && kind != "prefs") || !parseCount(argv[3], first) || !parseCount(argv[4], count))
        return usage();
    engine::log().addSink([](const engine::LogLine& line) {
        std::fprintf(stderr, "%s: %s\n", std::string(engine::levelName(line.level)).c_str(),
                     line.text.c_str());
    });
    engine::setDataFolder(argv[2]);
    engine::Prefs prefs(engine::dataFolder() / "prefs.txt");

    for (long long step = first; step < first + count; ++step) {
        if (!report('b', step)) return 1;
        if (kind == "progress") {
            const game::ProgressValues values = tools::progressAt(step);
            game::GameSaveData::Instance().unlockLevel = values.unlockLevel;
            game::GameSaveData::Instance().vehicleOne = values.vehicleOne;
            if (const game::ProgressResult saved = game::GameDataHelper::SaveProgess(); !saved) {
                std::fprintf(stderr, "save_loop: step %lld: %s\n", step, saved.reason.c_str());
                return 1;
            }
        } else if (!prefs.setInt(tools::kPrefsKey, tools::prefsAt(step))) {
            std::fprintf(stderr, "save_loop: step %lld: the preference file was not written\n", step);
            return 1;
        }
        if (!report('d', step)) return 1;
    }
    return 0;
}
