// studentday-bake: bakes the navigation mesh of every scene of the scene list that has walkable
// ground into assets/navigation/<Scene>.nav, or only the scenes named.
//
//   studentday-bake [--assets DIR] [--check] [SCENE...]
//
// --check writes nothing: it re-bakes and says which committed files differ (exit 1 when one does).
// Exit 2 on bad usage or a scene that cannot be built or baked.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/game.h"
#include "engine/core/log.h"
#include "engine/motion/navigation.h"
#include "tools/navbake/bake.h"

namespace {

// Returns the exit code, so callers can report and leave main in one statement; a game that cannot
// be created ends here too.
int usage(const std::string& why) {
    std::cerr << "studentday-bake: " << why
              << "\nusage: studentday-bake [--assets DIR] [--check] [SCENE...]\n";
    return 2;
}

// A missing file gives an empty vector, so --check reports it as differing instead of needing a
// case of its own.
std::vector<std::uint8_t> readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path assets = "assets";
    bool check = false;
    // Left empty, it selects every scene.
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--assets") {
            // The increment consumes the folder name, so the loop does not take it for a scene.
            if (++i >= argc) return usage("--assets needs a folder");
            assets = argv[i];
        } else if (arg == "--check") {
            check = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else {
            only.push_back(arg);
        }
    }
    const int sink = engine::log().addSink([](const engine::LogLine& line) {
        std::cerr << engine::levelName(line.level) << ": " << line.text << "\n";
    });
    game::GameSetup setup;
    setup.assets = assets;
    setup.checkNavigation = false; // the bakes are what this makes
    auto created = game::Game::create(setup);
    if (auto* error = std::get_if<std::string>(&created)) return usage(*error);
    // The world belongs to the game inside created, which therefore has to outlive every use of
    // this reference.
    engine::World& world = std::get<std::unique_ptr<game::Game>>(created)->world();
    // All names are looked up before the first bake, so a misspelt one ends the run before any
    // file is written.
    for (const std::string& name : only)
        if (world.sceneIndex(name) < 0) return usage("no scene \"" + name + "\" in the scene list");

    int status = 0;
    // Only status 2 ends the loop. A 1 from --check lets it go on, so one run lists every file
    // that differs.
    for (int index = 0; index < world.sceneCount() && status != 2; ++index) {
        const std::string& name = world.sceneName(index);
        if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) continue;
        std::optional<engine::NavMesh> mesh;
        std::string why;
        bool walkable = false;
        // The scene is handed only to the callback, so the bake runs inside it and passes its
        // results out through mesh, why and walkable. A false return means the scene could not be
        // inspected.
        if (!world.inspectScene(index, [&](const engine::Scene& scene) {
                const engine::NavGeometry geometry = engine::collectNavGeometry(scene);
                walkable = !geometry.empty();
                if (walkable) mesh = navbake::bake(geometry, world.navigation().settings, &why);
            })) {
            status = 2;
            break;
        }
        // A scene without ground is skipped without an error, even when it was named on the
        // command line.
        if (!walkable) continue;
        if (!mesh) {
            std::cerr << "studentday-bake: scene \"" << name << "\": " << why << "\n";
            status = 2;
            break;
        }
        const std::vector<std::uint8_t> bytes = engine::writeNavMesh(*mesh);
        const std::filesystem::path file = engine::navBakeFile(assets, name);
        if (check) {
            if (readAll(file) != bytes) {
                std::cout << file.string() << " differs from a fresh bake\n";
                status = 1;
            } else {
                std::cout << file.string() << " is up to date\n";
            }
            continue;
        }
        std::filesystem::create_directories(file.parent_path());
        // Writing beside the target and renaming afterwards leaves the old bake in place when the
        // write fails.
        const std::filesystem::path temporary = file.string() + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            // The flush brings out write errors still held back by buffering, before the rename
            // can put an incomplete file in place. The break leaves the scene loop, not just this
            // block.
            if (!out.flush()) {
                std::cerr << "studentday-bake: cannot write " << temporary.string() << "\n";
                status = 2;
                break;
            }
        }
        // The stream was closed at the end of the block above, so the complete file is what gets
        // renamed.
        std::filesystem::rename(temporary, file);
        std::cout << file.string() << ": " << mesh->polys.size() << " polygons, " << bytes.size()
                  << " bytes\n";
    }
    engine::log().removeSink(sink);
    return status;
}
