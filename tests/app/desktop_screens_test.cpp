// The game's own screens in the desktop player: `studentday` plays a scenario in a real window
// (under a virtual X server), writes a screenshot when the scenario ends, and the picture must show
// content, not a blank or single-colour frame. Skips when no window can be opened.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

struct Played {
    int status = -1;
    std::string out;
};

Played play(const std::string& scenario, const fs::path& shot, const fs::path& data) {
    const fs::path log = data / "out.txt";
    // Every path here is the build's or a fresh temporary folder's; none comes from outside.
    const std::string command = std::string("'") + STUDENTDAY_BINARY + "' --assets assets --data-dir '" +
                                data.string() + "' --script tests/app/scenarios/" + scenario +
                                " --screenshot '" + shot.string() + "' --frames 100000 > '" + log.string() +
                                "' 2>&1";
    const int raw = std::system(command.c_str());
    Played run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
}

// The share of the most common colour and the number of colours (on a 4-bit-per-channel grid).
std::pair<double, std::size_t> colourSpread(const fs::path& file) {
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 3);
    if (!data) return {1.0, 0};
    std::map<int, int> counts;
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* p = data + static_cast<std::size_t>(i) * 3;
        ++counts[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
    }
    stbi_image_free(data);
    int most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    return {static_cast<double>(most) / (w * h), counts.size()};
}

struct Screen {
    const char* scenario;
    const char* scene; // the `scene` line the scenario ends with
};

class DesktopScreens : public ::testing::TestWithParam<Screen> {};

TEST_P(DesktopScreens, ShowContent) {
    if (!fs::exists("assets/scenes/Consent.json"))
        GTEST_SKIP() << "the game's scenes are not in assets/scenes yet";
    // A folder of this run's own: builds that test side by side must not share one.
    std::string pattern = (fs::temp_directory_path() / "studentday_screens_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path data = pattern;
    const fs::path shot = data / "screen.png";
    const Played run = play(GetParam().scenario, shot, data);
    if (run.status == 4) GTEST_SKIP() << "no window can be opened here: " << run.out;
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(GetParam().scene), std::string::npos) << run.out;
    ASSERT_TRUE(fs::exists(shot)) << run.out;
    const auto [dominant, colours] = colourSpread(shot);
    EXPECT_LT(dominant, 0.85) << "one colour fills the picture";
    EXPECT_GE(colours, 32u) << "hardly anything drawn";
    fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Game, DesktopScreens,
                         ::testing::Values(Screen{"main_menu.scenario", "= scene MainMenu 1"},
                                           Screen{"level_1.scenario", "= scene GamePlay 3"}),
                         [](const auto& info) {
                             return std::string(info.param.scenario).substr(0, 4) == "main" ? "MainMenu"
                                                                                            : "Level1";
                         });

} // namespace
