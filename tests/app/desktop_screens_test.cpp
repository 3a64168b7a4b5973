// The game's own screens in the desktop player: `studentday` plays a scenario in a real window
// (under a virtual X server), writes a screenshot when the scenario ends, and the picture must show
// content, not a blank or single-colour frame; the shower's steam must show over the bathroom.
// Skips when no window can be opened.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Plays the scenario file `script` (a path from the source folder), its output kept in `data`, which
// is the game's data folder too unless `dataDir` names another.
Played play(const std::string& script, const fs::path& shot, const fs::path& data,
            const fs::path& dataDir = {}) {
    const fs::path log = data / "out.txt";
    // Every path here is the build's or a fresh temporary folder's; none comes from outside.
    const std::string command = std::string("'") + STUDENTDAY_BINARY + "' --assets assets --data-dir '" +
                                (dataDir.empty() ? data : dataDir).string() + "' --script '" + script + "'" +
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
    const Played run = play(std::string("tests/app/scenarios/") + GetParam().scenario, shot, data);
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

// The part of the picture's pixels that `after` shows lighter than `before` in every channel.
double lightened(const fs::path& before, const fs::path& after) {
    int w = 0, h = 0, wa = 0, ha = 0, channels = 0;
    unsigned char* a = stbi_load(before.string().c_str(), &w, &h, &channels, 3);
    unsigned char* b = stbi_load(after.string().c_str(), &wa, &ha, &channels, 3);
    double share = 0.0;
    if (a && b && w == wa && h == ha) {
        int count = 0;
        for (int i = 0; i < w * h; ++i) {
            const unsigned char* p = a + static_cast<std::size_t>(i) * 3;
            const unsigned char* q = b + static_cast<std::size_t>(i) * 3;
            if (q[0] > p[0] + 12 && q[1] > p[1] + 12 && q[2] > p[2] + 12) ++count;
        }
        share = static_cast<double>(count) / (w * h);
    }
    stbi_image_free(a);
    stbi_image_free(b);
    return share;
}

// The shower cut scene from its camera: just before the steam starts and once it has risen. The
// body is away and the camera still, so what lightens between the two is the steam.
TEST(DesktopEffects, TheShowerFillsTheBathroomWithSteam) {
    if (!fs::exists("assets/scenes/GamePlay.json")) GTEST_SKIP() << "the game's scenes are not there yet";
    std::string pattern = (fs::temp_directory_path() / "studentday_steam_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path data = pattern;
    const std::string intoTheShower =
        std::string(
            std::istreambuf_iterator<char>(std::ifstream("tests/app/scenarios/level_1.scenario").rdbuf()),
            {}) +
        "press GameControllerScript.AlarmBtnFun\nwait 5.1\nwalk-to task\nwait 0.1\n"
        "walk-to task\nexpect GameControllerScript.mainCamera.active true\n";
    std::map<std::string, fs::path> shots;
    for (const auto& [name, wait] : {std::pair{"before", "wait 0.2"}, std::pair{"steam", "wait 3"}}) {
        const fs::path script = data / (std::string(name) + ".scenario");
        std::ofstream(script) << intoTheShower << wait << "\nexpect GameControllerScript.steamPart.playing "
                              << (std::string(name) == "steam" ? "true" : "false") << "\n";
        shots[name] = data / (std::string(name) + ".png");
        const fs::path run = data / name;
        fs::create_directories(run);
        const Played played = play(script.string(), shots[name], run);
        if (played.status == 4) GTEST_SKIP() << "no window can be opened here: " << played.out;
        ASSERT_EQ(played.status, 0) << played.out;
        ASSERT_TRUE(fs::exists(shots[name])) << played.out;
    }
    const double steam = lightened(shots["before"], shots["steam"]);
    EXPECT_GT(steam, 0.02) << "no steam over the bathroom";
    EXPECT_LT(steam, 0.5) << "the whole view changed, not just the steam";
    fs::remove_all(data);
}

// The share of the pixels of an area (in pixels of the picture) within 12 of `rgb` in each channel.
double shareNear(const fs::path& file, int x0, int y0, int x1, int y1, const int (&rgb)[3]) {
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 3);
    if (!data) return -1.0;
    int near = 0, all = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) {
            const unsigned char* p = data + (static_cast<std::size_t>(y) * w + x) * 3;
            near += std::abs(p[0] - rgb[0]) <= 12 && std::abs(p[1] - rgb[1]) <= 12 &&
                    std::abs(p[2] - rgb[2]) <= 12;
            ++all;
        }
    stbi_image_free(data);
    return all ? static_cast<double>(near) / all : -1.0;
}

// Level 6 finished at the wheel: the level's result comes up and the car's Get out button, which
// sat in the lower right corner while driving, is gone from behind it (it was left there, greyed).
TEST(DesktopScreens, AResultLeavesNoActionButtonBehindIt) {
    if (!fs::exists("assets/scenes/GamePlay.json")) GTEST_SKIP() << "the game's scenes are not there yet";
    std::string pattern = (fs::temp_directory_path() / "studentday_result_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path data = pattern;
    const std::string driving =
        "press PrivacyPolicyController.OnClickContinueButton\nwait 1\npress MainMenuScript.playbtnfun\nwait "
        "1\n"
        "press CharacterSelection.Selected\nwait 1.5\ncall SelectionScene.LevelSelectionBtnFun(6)\nwait 1\n"
        "teleport Car\nframes 3\npress VehicleController.getIn\nwait 1\n";
    // Get out's own orange: 220 x 84 reference pixels, 150 in from the right and the bottom edges.
    const int orange[3] = {204, 115, 38};
    std::map<std::string, double> shares;
    for (const char* name : {"driving", "result"}) {
        const fs::path script = data / (std::string(name) + ".scenario");
        std::ofstream(script) << driving
                              << (std::string(name) == "result"
                                      ? "call Dialogues.complefuun\nwait 0.2\nad-close\nwait 0.5\n"
                                      : "")
                              << "expect Dialogues.levelCompleted.active "
                              << (std::string(name) == "result" ? "true" : "false") << "\n";
        const fs::path shot = data / (std::string(name) + ".png"), run = data / name;
        fs::create_directories(run);
        const Played played = play(script.string(), shot, run);
        if (played.status == 4) GTEST_SKIP() << "no window can be opened here: " << played.out;
        ASSERT_EQ(played.status, 0) << played.out;
        shares[name] =
            shareNear(shot, 1280 - 150 - 100, 720 - 150 - 36, 1280 - 150 + 100, 720 - 150 + 36, orange);
    }
    EXPECT_GT(shares["driving"], 0.4) << "Get out is not where this test looks for it";
    EXPECT_LT(shares["result"], 0.01) << "Get out shows behind the result";
    fs::remove_all(data);
}

// The share of the picture's top third that is the red of the notice a failed save puts there.
double noticeRed(const fs::path& file) {
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 3);
    if (!data) return 0.0;
    int count = 0;
    for (int i = 0; i < w * (h / 3); ++i) {
        const unsigned char* p = data + static_cast<std::size_t>(i) * 3;
        count += p[0] > 130 && p[0] < 175 && p[1] > 15 && p[1] < 50 && p[2] > 15 && p[2] < 50;
    }
    stbi_image_free(data);
    return static_cast<double>(count) / (w * (h / 3));
}

// A save that cannot be written (here: a data folder that cannot be made) is told on the screen,
// not only in the log; a save that can be written tells nothing.
TEST(DesktopNotices, AFailedSaveIsToldOnTheScreen) {
    if (!fs::exists("assets/scenes/Consent.json")) GTEST_SKIP() << "the game's scenes are not there yet";
    std::string pattern = (fs::temp_directory_path() / "studentday_notice_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path data = pattern;
    std::ofstream(data / "plain-file") << "x";
    const fs::path script = data / "agree.scenario";
    std::ofstream(script) << "press PrivacyPolicyController.OnClickContinueButton\nframes 10\n";
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable" : "not writable");
        const fs::path shot = data / (writable ? "saved.png" : "not-saved.png");
        const Played played =
            play(script.string(), shot, data, writable ? data / "game" : data / "plain-file" / "game");
        if (played.status == 4) GTEST_SKIP() << "no window can be opened here: " << played.out;
        ASSERT_EQ(played.status, 0) << played.out;
        EXPECT_EQ(played.out.find("not written") == std::string::npos, writable) << played.out;
        if (writable)
            EXPECT_LT(noticeRed(shot), 0.002);
        else
            EXPECT_GT(noticeRed(shot), 0.02) << "the notice's band";
    }
    fs::remove_all(data);
}

} // namespace
