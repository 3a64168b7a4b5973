// Fuzzes the scene loader: any bytes either validate or are refused with a message; whatever
// validates also builds and starts in a world, and a refused text never builds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/ui.h"
#include "tests/engine/scene_test_scripts.h"

namespace {

struct Fixture {
    Fixture() {
        engine::registerEngineClasses(registry);
        registry.add<scenetest::Target>("Target");
        registry.add<scenetest::Holder>("Holder");
        world.addScene("Fuzz", [this](engine::Scene& scene) {
            engine::loadSceneText(scene, text, "fuzz.json", registry);
        });
    }
    engine::Registry registry;
    engine::World world;
    std::string_view text;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string error = engine::validateSceneText(text, "fuzz.json", fixture.registry);
    fixture.text = text;
    const bool loaded = fixture.world.loadSceneNow(0);
    if (loaded != error.empty()) std::abort();
    if (!error.empty() && error.rfind("fuzz.json", 0) != 0) std::abort(); // every message names the file
    if (!loaded) return 0;
    // Every binding that validated calls its operation.
    std::vector<engine::SceneObject*> open;
    for (std::size_t i = 0; i < fixture.world.currentScene()->rootCount(); ++i)
        open.push_back(&fixture.world.currentScene()->root(i));
    while (!open.empty()) {
        engine::SceneObject* o = open.back();
        open.pop_back();
        for (auto* button : o->getAll<engine::Button>()) button->press();
        for (std::size_t i = 0; i < o->childCount(); ++i) open.push_back(&o->child(i));
    }
    fixture.world.runFrame();
    return 0;
}
