// Scene files: a fixture scene read back through the registry with every kind of setting, templates,
// references (forward and relative) and a button binding; the scene list; a scene that fails
// validation is never built and the running scene stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/scene/scene_file.h"
#include "scene_test_scripts.h"

namespace {

using engine::SceneObject;
using scenetest::Holder;
using scenetest::Target;

// The path is relative, so the tests only find their files when run from the folder that contains
// tests/. The expected error texts repeat this same prefix, so an absolute path here would break
// those comparisons.
const std::filesystem::path fixtures = "tests/fixtures/scenes";

class SceneFiles : public ::testing::Test {
protected:
    // The list holds a sound scene at index 0 and a broken one at index 1. Adding it must not fail
    // on the broken one, because every test in this fixture starts from here.
    void SetUp() override {
        scenetest::registerTestClasses(registry);
        engine::addSceneList(world, registry, fixtures / "build.json");
    }
    // Looks the path up afresh in whichever scene is current, so a test must load a scene before
    // its first call.
    SceneObject& at(std::string_view path) {
        SceneObject* o = world.currentScene()->findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }

    // Declared before the world, so it is destroyed after it. Keep this order, as the world's
    // scenes are added with a reference to this registry.
    engine::Registry registry;
    engine::World world;
};

TEST_F(SceneFiles, FixtureReadsBackEverySettingKind) {
    // A fatal assertion, because everything below reads from the current scene.
    ASSERT_TRUE(world.loadSceneNow(0));
    const Holder& h = *at("Holder").get<Holder>();
    EXPECT_TRUE(h.flag);
    EXPECT_EQ(h.count, -7);
    EXPECT_FLOAT_EQ(h.speed, 2.5f);
    EXPECT_EQ(h.label, "say \"hi\"");
    EXPECT_EQ(h.point, glm::vec2(1, 2));
    EXPECT_EQ(h.place, engine::Vec3(1, 2, 3));
    EXPECT_EQ(h.colour, glm::vec4(0.25f, 0.5f, 0.75f, 1));
    // level is the one setting bound through a getter and setter. 4 differs from the default 1, so
    // a setter that was never called would show here.
    EXPECT_EQ(h.level, 4);
    // Forward references: every target is created after the holder.
    EXPECT_EQ(h.object.get(), &at("Markers/A/Icon"));
    // The scene names an object, but a Ref to a component must end up at the component on that
    // object, so the pointers are compared rather than names.
    EXPECT_EQ(h.button.get(), at("Canvas/Go").get<engine::Button>());
    EXPECT_EQ(h.target.get(), at("Markers/B").get<Target>());

    EXPECT_EQ(h.flags, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(h.counts, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(h.speeds, (std::vector<float>{0.5f}));
    // The empty second text must survive as an entry and not be dropped.
    EXPECT_EQ(h.labels, (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(h.points, (std::vector<glm::vec2>{{0, 1}}));
    EXPECT_EQ(h.places, (std::vector<engine::Vec3>{{1, 1, 1}, {2, 2, 2}}));
    EXPECT_EQ(h.colours, (std::vector<glm::vec4>{{1, 0, 0, 1}}));
    ASSERT_EQ(h.objects.size(), 3u);
    EXPECT_EQ(h.objects[0].get(), &at("Markers/A"));
    // An empty reference keeps its slot: the list has three entries, the middle one is empty and
    // Markers/B stays at index 2.
    EXPECT_FALSE(h.objects[1]);
    EXPECT_EQ(h.objects[2].get(), &at("Markers/B"));
    ASSERT_EQ(h.buttons.size(), 1u);
    EXPECT_EQ(h.buttons[0].get(), at("Canvas/Go").get<engine::Button>());
    ASSERT_EQ(h.targets.size(), 2u);
    EXPECT_EQ(h.targets[1].get(), at("Markers/B").get<Target>());

    // The registry reads the same values back, as the runner's `print` does.
    const engine::ClassInfo& info = *registry.find("Holder");
    EXPECT_EQ(info.field("count")->get(h).as<int>(), -7);
    // A list of references comes back as a generic ValueList. Only its length is compared here,
    // since the entries were checked by pointer above.
    EXPECT_EQ(info.field("targets")->get(h).as<engine::ValueList>().size(), 2u);

    const SceneObject& holder = at("Holder");
    EXPECT_EQ(holder.localPosition(), engine::Vec3(1, 2, 3));
    EXPECT_NEAR(holder.localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(holder.tag(), "Untagged");
    EXPECT_EQ(holder.localScale(), engine::Vec3(1.0f));
}

TEST_F(SceneFiles, TemplatesAreCopiedWithTheirOverrides) {
    ASSERT_TRUE(world.loadSceneNow(0));
    const SceneObject& a = at("Markers/A");
    EXPECT_EQ(a.tag(), "Task");
    EXPECT_EQ(a.localScale(), engine::Vec3(2.0f));
    EXPECT_EQ(a.localPosition(), engine::Vec3(5, 0, 0));
    ASSERT_EQ(a.childCount(), 1u);
    EXPECT_EQ(a.child(0).name(), "Icon");

    // An instance's entry of a type the template has sets its settings over the template's.
    const SceneObject& b = at("Markers/B");
    EXPECT_EQ(b.tag(), "Other");
    // Had the instance's entry been added beside the template's instead of merged into it, there
    // would be two Targets here.
    EXPECT_EQ(b.getAll<Target>().size(), 1u);
    EXPECT_FALSE(b.get<Target>()->enabled());

    // A template of a template: children in order, base first; relative references land in the copy.
    const SceneObject& g = at("Markers/G");
    ASSERT_EQ(g.childCount(), 2u);
    EXPECT_EQ(g.child(0).name(), "Icon");
    EXPECT_EQ(g.child(1).name(), "Extra");
    EXPECT_FALSE(g.child(1).activeSelf());
    EXPECT_EQ(g.tag(), "Task");
    ASSERT_NE(g.get<Target>(), nullptr);
    ASSERT_NE(g.get<scenetest::Plain>(), nullptr);
    const Holder& gh = *g.get<Holder>();
    EXPECT_EQ(gh.count, 2);
    ASSERT_EQ(gh.objects.size(), 2u);
    // Several markers have a child named Icon, so only comparing addresses shows that the
    // reference landed in G's own copy. The target below, in contrast, points out of the copy to
    // Markers/B.
    EXPECT_EQ(gh.objects[0].get(), &g.child(0));
    EXPECT_EQ(gh.objects[1].get(), &g);
    EXPECT_EQ(gh.target.get(), at("Markers/B").get<Target>());
}

TEST_F(SceneFiles, ButtonBindingCallsTheRegisteredOperationWithItsArgument) {
    ASSERT_TRUE(world.loadSceneNow(0));
    auto& button = *at("Canvas/Go").get<engine::Button>();
    ASSERT_EQ(button.onClick.size(), 2u);
    EXPECT_EQ(button.onClick[0].className, "Target");
    EXPECT_EQ(button.onClick[0].method, "hit");
    EXPECT_EQ(button.onClick[0].argument, 7);
    // The binding holds the object, and className selects the component on it when the button is
    // pressed.
    EXPECT_EQ(button.onClick[0].target.get(), &at("Markers/B"));
    EXPECT_FALSE(button.onClick[1].argument);

    ASSERT_TRUE(button.press());
    // One press runs both bindings. B records 7 from hit and A records -1 from ping, and the
    // single entry in each list shows that neither call was repeated or reached the other marker.
    EXPECT_EQ(at("Markers/B").get<Target>()->calls, (std::vector<int>{7}));
    EXPECT_EQ(at("Markers/A").get<Target>()->calls, (std::vector<int>{-1}));
}

TEST_F(SceneFiles, BadSceneIsNotLoadedAndTheCurrentSceneKeepsRunning) {
    engine::MemoryLog log;
    ASSERT_TRUE(world.loadSceneNow(0));
    world.runFrame();
    // The pointer is kept to compare later. Finding the same Target after the failed load shows
    // that the scene was neither rebuilt nor replaced by a fresh copy.
    Target* a = at("Markers/A").get<Target>();
    ASSERT_TRUE(a->started());

    world.loadScene("Broken");
    // loadScene gives no result to the test here, so the failure is read from the log after a
    // frame has run. loadSceneNow below reports it through its return value instead.
    world.runFrame();
    EXPECT_EQ(world.currentScene()->name(), "RoundTrip");
    EXPECT_EQ(world.currentScene()->findPath("Markers/A")->get<Target>(), a);
    EXPECT_TRUE(log.contains("tests/fixtures/scenes/broken.json: Menu/Panel: Holder.objects[1]: no object at "
                             "'Menu/Missing'"))
        << ::testing::PrintToString(log.texts());
    EXPECT_FALSE(world.loadSceneNow(1));
    EXPECT_EQ(world.currentScene()->name(), "RoundTrip");
}

TEST_F(SceneFiles, ListValidationReportsTheFirstBadScene) {
    EXPECT_EQ(world.sceneCount(), 2);
    EXPECT_EQ(world.sceneIndex("Broken"), 1);
    // An empty text means the scene is valid.
    EXPECT_EQ(engine::validateSceneFile(fixtures / "round_trip.json", registry), "");
    const std::string error = engine::validateSceneList(registry, fixtures / "build.json");
    EXPECT_EQ(
        error,
        "tests/fixtures/scenes/broken.json: Menu/Panel: Holder.objects[1]: no object at 'Menu/Missing'");
}

// Scene lists that cannot be used, each with the message it gives.
TEST(SceneList, BadListsAreRefusedWithTheirReason) {
    struct Case {
        const char* text;
        const char* message;
    };
    // No scene file is ever written to the folder. The case listing 'A' twice names files that do
    // not exist and still gets the message about the name, while the last entry is sound in itself
    // and so fails on reading its file.
    const Case cases[] = {
        {R"({"scenes": [{"name": "A", "file": "a.json"}, )", "build.json: line 1, column"},
        {R"({"scenes": []})", "scenes: expected a non-empty array"},
        {R"({"scene": []})", "unknown key 'scene'"},
        {R"({"scenes": [{"name": "A"}]})", "scenes[0].file: expected a non-empty text, found none"},
        {R"({"scenes": [{"name": "A", "file": "a.json"}, {"name": "A", "file": "b.json"}]})",
         "scenes[1].name: 'A' is listed twice"},
        {R"({"scenes": [{"name": "A", "file": "../a.json"}]})", "expected a path inside the list's folder"},
        {R"({"scenes": [{"name": "A", "file": "/etc/a.json"}]})", "expected a path inside the list's folder"},
        {R"({"scenes": [{"name": "A", "file": "missing.json"}]})", "missing.json: cannot be read"},
    };
    // The process id keeps test runs that overlap on one machine from sharing a folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("scene_list_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::Registry registry;
    for (const auto& c : cases) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before it is validated. Opening it again for the next case discards the previous text.
        std::ofstream(dir / "build.json") << c.text;
        EXPECT_NE(engine::validateSceneList(registry, dir / "build.json").find(c.message), std::string::npos)
            << c.text << "\n  gave: " << engine::validateSceneList(registry, dir / "build.json");
    }
    std::filesystem::remove_all(dir);
}

} // namespace
