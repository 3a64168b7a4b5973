/*
 * Supplies the scripts that scene files in the tests can name, and registers them together with
 * the engine's classes. Holder receives settings of each kind from a scene, singly and as lists,
 * and its bind function also states what a scene must provide. Target records the calls that
 * button bindings make on it, and serves as the component that Holder's references look for. A
 * test calls registerTestClasses on its registry before it loads or validates a scene, because
 * components are looked up there by name.
 */
#pragma once
// Test-only scripts for the scene-file tests: one that holds a setting of every kind, and one whose
// operations buttons call. Registered next to the engine's own classes.
#include <string>
#include <vector>

#include "engine/core/script.h"
#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"
#include "engine/ui/ui.h"

namespace scenetest {

using engine::Ref;

struct Target : engine::Script {
    std::vector<int> calls; // -1 for ping
    void hit(int n) { calls.push_back(n); }
    void ping() { calls.push_back(-1); }
    // These names are what a binding's "method" must say. hit takes an integer and ping takes
    // nothing, which lets tests cover a missing argument as well as an unwanted one.
    static void bind(engine::Binder<Target>& b) {
        b.method("hit", &Target::hit).method("ping", &Target::ping);
    }
};

struct Holder : engine::Script {
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    glm::vec2 point{0.0f};
    engine::Vec3 place{0.0f};
    glm::vec4 colour{0.0f};
    Ref<engine::SceneObject> object;
    Ref<engine::Button> button;
    Ref<Target> target;
    std::vector<bool> flags;
    std::vector<int> counts;
    std::vector<float> speeds;
    std::vector<std::string> labels;
    std::vector<glm::vec2> points;
    std::vector<engine::Vec3> places;
    std::vector<glm::vec4> colours;
    std::vector<Ref<engine::SceneObject>> objects;
    std::vector<Ref<engine::Button>> buttons;
    std::vector<Ref<Target>> targets;
    int level = 1; // a setting that refuses values outside 1..10

    // Scene files and error messages use these names, so renaming one means changing the fixtures
    // and expected texts. The two needs are checked even when the setting is left out: target must
    // refer to an object with at least 1 child, and objects must have at least 2 entries.
    static void bind(engine::Binder<Holder>& b) {
        b.field("flag", &Holder::flag)
            .field("count", &Holder::count)
            .field("speed", &Holder::speed)
            .field("label", &Holder::label)
            .field("point", &Holder::point)
            .field("place", &Holder::place)
            .field("colour", &Holder::colour)
            .field("object", &Holder::object)
            .field("button", &Holder::button)
            .field("target", &Holder::target, engine::Need{.children = 1})
            .field("flags", &Holder::flags)
            .field("counts", &Holder::counts)
            .field("speeds", &Holder::speeds)
            .field("labels", &Holder::labels)
            .field("points", &Holder::points)
            .field("places", &Holder::places)
            .field("colours", &Holder::colours)
            .field("objects", &Holder::objects, engine::Need{.count = 2})
            .field("buttons", &Holder::buttons)
            .field("targets", &Holder::targets)
            .property<int>(
                "level", [](const Holder& h) { return h.level; },
                [](Holder& h, const int& v) {
                    // Thrown before the assignment, so a refused value such as 11 leaves level as
                    // it was. The loader puts the file, object and field in front of this text.
                    if (v < 1 || v > 10) throw engine::SceneLoadError("level must be within 1..10");
                    h.level = v;
                });
    }
};

// A script with no settings that needs nothing: for scenes that only test structure.
struct Plain : engine::Script {
    static void bind(engine::Binder<Plain>&) {}
};

inline void registerTestClasses(engine::Registry& registry) {
    engine::registerEngineClasses(registry);
    registry.add<Target>("Target");
    registry.add<Holder>("Holder");
    registry.add<Plain>("Plain");
}

} // namespace scenetest
