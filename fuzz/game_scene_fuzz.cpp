// Fuzzes the scene loader with the game's own classes registered, seeded with the game's scenes:
// any bytes either validate or are refused with a message naming the file, and whatever validates
// also builds and starts in a world (the game's scripts created and enabled on it).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/game.h"
#include "engine/core/world.h"
#include "engine/scene/binder.h"
#include "engine/scene/scene_file.h"
#include "state/reset_run.h"

namespace {

engine::Registry& gameRegistry() {
    static engine::Registry registry = [] {
        engine::Registry r;
        game::registerAllClasses(r);
        return r;
    }();
    return registry;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::Registry& registry = gameRegistry();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string error = engine::validateSceneText(text, "fuzz.json", registry);
    if (!error.empty() && error.rfind("fuzz.json", 0) != 0) std::abort(); // every message names the file
    {
        // A launch of its own: what the scene keeps across loads goes with its world.
        engine::World world;
        world.addScene(
            "Fuzz", [&](engine::Scene& scene) { engine::loadSceneText(scene, text, "fuzz.json", registry); });
        if (world.loadSceneNow(0) != error.empty()) std::abort();
    }
    game::resetRun();
    return 0;
}
