// The layers hold: every `#include "..."` of the source tree goes to its own layer or one below it,
// in the one order of kLayers. World owns and steps the engine's subsystems, so its two files alone
// may name every engine folder from the bottom. A wrong include fails here naming file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bottom first. A file may include files of its own layer and of the layers before it.
struct Layer {
    std::string_view name;
    std::vector<std::string_view> folders;
};
const std::vector<Layer> kLayers = {
    {"engine/core", {"engine/core/"}},
    {"engine/services", {"engine/services/"}},
    {"engine/scene", {"engine/scene/"}},
    {"engine/physics", {"engine/physics/"}},
    {"engine/media", {"engine/media/"}},
    {"engine/input", {"engine/input/"}},
    {"engine/motion", {"engine/motion/"}},
    {"engine/ui", {"engine/ui/"}},
    {"engine/ads", {"engine/ads/"}},
    {"state", {"state/"}},
    {"ads", {"ads/"}},
    {"game", {"level/", "frontend/"}},
    {"app", {"app/"}},
    {"tests and tools", {"tests/", "bench/", "fuzz/", "tools/"}},
};
// World owns the subsystems and steps them in frame order: it may include every engine folder.
const std::vector<std::string_view> kWorld = {"engine/core/world.h", "engine/core/world.cpp"};

std::optional<std::size_t> layerOf(std::string_view path) {
    for (std::size_t i = 0; i < kLayers.size(); ++i)
        for (std::string_view folder : kLayers[i].folders)
            if (path.starts_with(folder)) return i;
    return std::nullopt;
}

bool isWorld(std::string_view path) {
    for (std::string_view w : kWorld)
        if (path == w) return true;
    return false;
}

// Whether a path names a file of the project (its first folder is one of the layers').
bool ofTheProject(std::string_view path) {
    const std::string_view top = path.substr(0, path.find('/') + 1);
    for (const Layer& layer : kLayers)
        for (std::string_view folder : layer.folders)
            if (folder.starts_with(top) && top.size() > 1) return true;
    return false;
}

// The target of an `#include "..."` line, or "" for any other line.
std::string quotedInclude(std::string_view line) {
    const auto skipSpaces = [&] { line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size())); };
    skipSpaces();
    if (!line.starts_with('#')) return "";
    line.remove_prefix(1);
    skipSpaces();
    if (!line.starts_with("include")) return "";
    line.remove_prefix(7);
    skipSpaces();
    if (!line.starts_with('"')) return "";
    const auto end = line.find('"', 1);
    return end == std::string_view::npos ? "" : std::string(line.substr(1, end - 1));
}

// The edges of one file that break the order: "FILE:LINE: includes TARGET (LAYER above LAYER)".
// `file` is relative to the project root; an include without a folder is one beside the file.
std::vector<std::string> wrongEdges(const std::string& file, std::istream& text) {
    std::vector<std::string> wrong;
    const auto from = layerOf(file);
    if (!from) return {file + ": in no layer: give its folder a place in kLayers"};
    std::string line;
    for (int number = 1; std::getline(text, line); ++number) {
        const std::string target = quotedInclude(line);
        if (target.find('/') == std::string::npos || !ofTheProject(target)) continue;
        const std::string at = file + ":" + std::to_string(number) + ": includes " + target;
        const auto to = layerOf(target);
        if (!to) {
            wrong.push_back(at + ", which is in no layer");
        } else if (*to > *from && !(isWorld(file) && target.starts_with("engine/"))) {
            wrong.push_back(at + " (" + std::string(kLayers[*to].name) + " is above " +
                            std::string(kLayers[*from].name) + ")");
        }
    }
    return wrong;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

TEST(Layers, EveryIncludeOfTheTreeGoesToItsOwnLayerOrOneBelow) {
    std::vector<std::string> wrong;
    std::size_t files = 0;
    for (const Layer& layer : kLayers)
        for (std::string_view folder : layer.folders) {
            if (!fs::exists(folder)) continue;
            for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
                 ++it) {
                const std::string name = it->path().filename().string();
                if (it->is_directory() && (name == "node_modules" || name == "corpus")) {
                    it.disable_recursion_pending();
                    continue;
                }
                const std::string ext = it->path().extension().string();
                if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
                std::ifstream in(it->path());
                const auto found = wrongEdges(it->path().generic_string(), in);
                wrong.insert(wrong.end(), found.begin(), found.end());
                ++files;
            }
        }
    // Every engine folder has its place in the order.
    for (const auto& entry : fs::directory_iterator("engine"))
        if (entry.is_directory() && !layerOf(entry.path().generic_string() + "/"))
            wrong.push_back(entry.path().generic_string() + "/: in no layer: give it a place in kLayers");
    EXPECT_GT(files, 300u) << "the tests run from the project's root";
    EXPECT_TRUE(wrong.empty()) << joined(wrong);
}

TEST(Layers, AnEdgeAgainstTheOrderIsNamedWithItsFileAndLine) {
    struct Case {
        const char* file;
        const char* include;
        const char* wrong; // "" when the edge is allowed
    };
    const Case cases[] = {
        {"engine/core/object.cpp", "engine/physics/physics.h",
         "engine/core/object.cpp:2: includes engine/physics/physics.h (engine/physics is above engine/core)"},
        {"engine/core/world.cpp", "engine/physics/physics.h", ""},
        {"engine/core/world.cpp", "state/game_manager.h",
         "engine/core/world.cpp:2: includes state/game_manager.h (state is above engine/core)"},
        {"engine/motion/vehicle.cpp", "engine/ui/ui.h",
         "engine/motion/vehicle.cpp:2: includes engine/ui/ui.h (engine/ui is above engine/motion)"},
        {"engine/ui/minimap.cpp", "engine/motion/vehicle.h", ""},
        {"level/task_trigger.cpp", "frontend/loading_script.h", ""},
        {"state/game_manager.cpp", "level/task_trigger.h",
         "state/game_manager.cpp:2: includes level/task_trigger.h (game is above state)"},
        {"app/main.cpp", "level/task_trigger.h", ""},
        {"engine/core/log.cpp", "engine/gadgets/x.h",
         "engine/core/log.cpp:2: includes engine/gadgets/x.h, which is in no layer"},
        {"engine/gadgets/x.cpp", "engine/core/log.h",
         "engine/gadgets/x.cpp: in no layer: give its folder a place in kLayers"},
    };
    for (const Case& c : cases) {
        std::istringstream text(std::string("// a file\n#include \"") + c.include +
                                "\"\n#include <vector>\n");
        const auto wrong = wrongEdges(c.file, text);
        EXPECT_EQ(joined(wrong), *c.wrong ? std::string(c.wrong) + "\n" : "")
            << c.file << " -> " << c.include;
    }
}

} // namespace
