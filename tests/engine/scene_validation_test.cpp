// Scene validation: every way a scene file can be wrong gives one message that names the file, the
// object path, the field and what was expected; hostile files are refused within fixed limits.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "scene_test_scripts.h"

namespace {

// A scene whose Holder on "A" is valid until `fields` add to (or replace) its settings.
std::string withHolder(const std::string& fields) {
    // The defaults satisfy both of Holder's needs: objects has two entries and T has a child. The
    // given fields come last, so a repeated key such as "target": "Bare" takes the place of the
    // default. They must not be empty, since the comma before them would then be a syntax error.
    // Bare has a Target but no child, for the case where only the child count is wrong.
    return R"({"objects": [
        {"name": "A", "components": [{"type": "Holder", "objects": ["A", "A"], "target": "T", )" +
           fields + R"(}]},
        {"name": "T", "components": [{"type": "Target"}], "children": [{"name": "Icon"}]},
        {"name": "Bare", "components": [{"type": "Target"}]}
    ]})";
}

// A scene whose button on "Go" carries one binding.
std::string withBinding(const std::string& binding) {
    // The text goes into the array as it stands, so it can also be something other than an object,
    // such as "T". Go carries no Target, which one case uses to ask for a component that its
    // object lacks.
    return R"({"objects": [
        {"name": "T", "components": [{"type": "Target"}]},
        {"name": "Go", "components": [{"type": "Button", "onClick": [)" +
           binding + R"(]}]}
    ]})";
}

struct Case {
    std::string scene;
    // Compared as a substring, so a case may leave out the leading file name or the end of a long
    // message.
    std::string message; // a part of the message it must give
};

class SceneValidation : public ::testing::Test {
protected:
    void SetUp() override {
        scenetest::registerTestClasses(registry);
        // Registers a name that is known to the registry but cannot be put on an object. It
        // separates that refusal from the one for a name nobody registered, such as 'Nope'.
        registry.addStatics("Progress");
    }
    std::string validate(const std::string& text) {
        // The file name serves only as the prefix of messages, as the scene comes from the text.
        return engine::validateSceneText(text, "bad.json", registry);
    }
    engine::Registry registry;
};

// Each scene carries one fault and is otherwise sound, so the message can only be about that
// fault. A new case should keep to this, because a second fault could be reported in place of the
// intended one.
TEST_F(SceneValidation, EachBadSceneGivesItsMessage) {
    const Case cases[] = {
        // syntax and structure
        {"{\"objects\": [\n  {\"name\": \"A\",, }\n]}", "bad.json: line 2, column 16: syntax error"},
        {R"({"objects": [] /* never closed)", "bad.json: line 1, column"},
        {R"([])", "bad.json: expected an object with \"objects\", found an array of 0"},
        {R"({"objects": [], "object": []})", "bad.json: unknown key 'object'"},
        {R"({"objects": {}})", "bad.json: objects: expected an array, found an object"},
        {R"({"objects": [{"tag": "Player"}]})",
         "bad.json: objects[0]: name: expected a non-empty text, found none"},
        {R"({"objects": [{"name": "A/B"}]})", "bad.json: objects[0]: name: 'A/B' cannot contain '/'"},
        {R"({"objects": [{"name": "A", "chidren": []}]})", "bad.json: objects[0]: unknown key 'chidren'"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "active": 1}]}]})",
         "bad.json: A/B: active: expected true or false, found an integer"},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         "bad.json: A: position: expected 3 numbers [x, y, z], found an array of 2"},
        {R"({"objects": [{"name": "A", "scale": [1, 1, 1e99]}]})",
         "A: scale: expected 3 numbers [x, y, z] within"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "bad.json: A: components[0]: unknown component or script 'Nope'"},
        {R"({"objects": [{"name": "A", "components": [{"enabled": true}]}]})",
         "bad.json: A: components[0]: type: expected the name of a component or script, found none"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Progress"}]}]})",
         "'Progress' is not a component or script that a scene file can hold"},
        // settings: unknown, wrong kind, out of range, refused
        {withHolder(R"("cuont": 3)"), "bad.json: A: Holder.cuont: no field 'cuont' on Holder"},
        {withHolder(R"("count": "3")"), "bad.json: A: Holder.count: expected an integer, found a text"},
        {withHolder(R"("count": 1.5)"), "A: Holder.count: expected an integer, found a number"},
        {withHolder(R"("count": 3000000000)"), "A: Holder.count: expected an integer within 32 bits"},
        {withHolder(R"("speed": 1e300)"), "A: Holder.speed: expected a number within the range of a float"},
        {withHolder(R"("flag": "yes")"), "A: Holder.flag: expected true or false, found a text"},
        {withHolder(R"("label": null)"), "A: Holder.label: expected a text, found null"},
        {withHolder(R"("place": [1, 2])"),
         "A: Holder.place: expected 3 numbers [x, y, z], found an array of 2"},
        {withHolder(R"("colour": [1, 2, 3, "4"])"),
         "A: Holder.colour: expected 4 numbers [x, y, z, w], found a text"},
        {withHolder(R"("counts": 3)"),
         "A: Holder.counts: expected an array (each entry an integer), found an integer"},
        {withHolder(R"("labels": ["a", 3])"), "A: Holder.labels[1]: expected a text, found an integer"},
        {withHolder(R"("points": [[1, 2], [3]])"), "A: Holder.points[1]: expected 2 numbers [x, y]"},
        {withHolder(R"("enabled": 1)"), "A: Holder.enabled: expected true or false"},
        {withHolder(R"("onClick": [])"), "A: Holder.onClick: no field 'onClick' on Holder"},
        {withHolder(R"("level": 11)"), "bad.json: A: Holder.level: level must be within 1..10"},
        // references
        {withHolder(R"("object": "Nowhere")"), "bad.json: A: Holder.object: no object at 'Nowhere'"},
        {withHolder(R"("object": "T/Icon/Deeper")"), "A: Holder.object: no object at 'T/Icon/Deeper'"},
        {withHolder(R"("object": "../../T")"), "A: Holder.object: no object at '../../T'"},
        {withHolder(R"("object": 5)"), "A: Holder.object: expected an object path or null, found an integer"},
        {withHolder(R"("button": "T")"),
         "A: Holder.button: expected an object with a Button, but 'T' has none"},
        {withHolder(R"("targets": ["T", "A"])"),
         "A: Holder.targets[1]: expected an object with a Target, but 'A' has none"},
        {withHolder(R"("objects": ["A", "Gone"])"), "A: Holder.objects[1]: no object at 'Gone'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "objects": ["A", "P/Twin/C"],
                          "target": "B"}]},
                         {"name": "B", "components": [{"type": "Target"}], "children": [{"name": "C"}]},
                         {"name": "P", "children": [{"name": "Twin", "children": [{"name": "C"}]}, {"name": "Twin"}]}]})",
         "A: Holder.objects[1]: more than one object at 'P/Twin/C'"},
        // what the code relies on: array lengths and child counts
        {withHolder(R"("objects": ["A"])"),
         "bad.json: A: Holder.objects: expected at least 2 entries, found 1"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "B"}]},
                         {"name": "B", "components": [{"type": "Target"}], "children": [{"name": "C"}]}]})",
         "A: Holder.objects: expected at least 2 entries, found none (not set)"},
        {withHolder(R"("target": "Bare")"),
         "A: Holder.target: expected an object with at least 1 children, but 'Bare' has 0"},
        {withHolder(R"("target": null)"),
         "A: Holder.target: expected an object with at least 1 children, found null"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "objects": ["A", "A"]}]}]})",
         "A: Holder.target: expected an object with at least 1 children, found none (not set)"},
        // button bindings
        {withBinding(R"({"target": "T", "class": "Target", "method": "kick"})"),
         "bad.json: Go: Button.onClick[0].method: no operation 'kick' on Target"},
        {withBinding(R"({"target": "T", "class": "Target", "method": "hit"})"),
         "Go: Button.onClick[0].argument: Target.hit takes an integer argument, found none"},
        {withBinding(R"({"target": "T", "class": "Target", "method": "ping", "argument": 3})"),
         "Go: Button.onClick[0].argument: Target.ping takes no argument, found 3"},
        {withBinding(R"({"target": "T", "class": "Target", "method": "hit", "argument": "3"})"),
         "Go: Button.onClick[0].argument: expected an integer within 32 bits, found a text"},
        {withBinding(R"({"target": "Nowhere", "class": "Target", "method": "ping"})"),
         "Go: Button.onClick[0].target: no object at 'Nowhere'"},
        {withBinding(R"({"target": "Go", "class": "Target", "method": "ping"})"),
         "Go: Button.onClick[0].class: expected an object with a Target, but 'Go' has none"},
        {withBinding(R"({"target": "T", "class": "Targte", "method": "ping"})"),
         "Go: Button.onClick[0].class: unknown component or script 'Targte'"},
        {withBinding(R"({"target": "T", "class": "Target", "method": "ping", "arg": 1})"),
         "Go: Button.onClick[0].arg: unknown key"},
        {withBinding(R"("T")"), "Go: Button.onClick[0]: expected a binding"},
        // templates
        {R"({"objects": [{"template": "Missing", "name": "A"}]})",
         "bad.json: objects[0]: unknown template 'Missing'"},
        {R"({"templates": {"Loop": {"name": "L", "children": [{"template": "Loop"}]}},
            "objects": [{"template": "Loop"}]})",
         "bad.json: L/children[0]: template 'Loop' contains itself"},
        {R"({"templates": {"Loop": {"template": "Loop", "name": "L"}}, "objects": [{"template": "Loop"}]})",
         "template 'Loop' contains itself"},
        {R"({"templates": {"M": {"name": "M", "components": [{"type": "Holder", "count": "x"}]}},
            "objects": [{"template": "M", "name": "Copy"}]})",
         "bad.json: Copy: Holder.count: expected an integer, found a text"},
    };
    for (const auto& c : cases) {
        const std::string error = validate(c.scene);
        // A non-fatal check, so one wrong message does not hide the results of the cases after it.
        EXPECT_NE(error.find(c.message), std::string::npos)
            << c.scene << "\n  wanted: " << c.message << "\n  gave:   " << error;
    }
}

// Hostile files: each is refused with a message, within the loader's limits, without building.
TEST_F(SceneValidation, HostileFilesAreRefusedWithinLimits) {
    using Limits = engine::SceneFileLimits;
    // The 97th bracket is the first beyond the 96 levels allowed, so reading stops there, at
    // column 97. The message is about depth and not about the missing closing brackets, which
    // would only be noticed at the end of the text.
    std::string deep(200, '[');
    EXPECT_EQ(validate(deep), "bad.json: line 1, column 97: nested deeper than 96 levels");

    // Six levels of ten copies each would be a million objects.
    std::string bomb = R"({"templates": {"T6": {"name": "leaf"})";
    // Each level from T5 down to T0 holds ten copies of the next one, and T6 is a single leaf. One
    // T0 therefore expands to 1 + 10 + 100 and so on up to 1000000 objects, 1111111 in all, from a
    // text of under 2 KB. The limit has to be applied to the expanded count, since the size of the
    // file gives no hint of it.
    for (int level = 5; level >= 0; --level) {
        bomb += ", \"T" + std::to_string(level) + "\": {\"name\": \"n\", \"children\": [";
        for (int i = 0; i < 10; ++i)
            bomb += std::string(i ? ", " : "") + "{\"template\": \"T" + std::to_string(level + 1) + "\"}";
        bomb += "]}";
    }
    // A single use of T0 is enough to set off the whole expansion.
    bomb += R"(}, "objects": [{"template": "T0"}]})";
    EXPECT_EQ(validate(bomb), "bad.json: more than 100000 objects once templates are expanded");

    // A long text copied by templates counts once per copy.
    const std::string big(1 << 20, 'x');
    // Big is a valid object: its references point to itself, it has a Target, and its child
    // satisfies the need on target. Nothing but the amount of text can be the reason for refusing
    // the scene.
    std::string copies = R"({"templates": {"Big": {"name": "b", "children": [{"name": "i"}], "components": [)"
                         R"({"type": "Target"},)"
                         R"({"type": "Holder", "objects": [".", "."], "target": ".", "label": ")" +
                         big + R"("}]}, "Ten": {"name": "t", "children": [)";
    for (int i = 0; i < 10; ++i) copies += std::string(i ? ", " : "") + R"({"template": "Big"})";
    copies += R"(]}}, "objects": [)";
    // Eight uses of Ten with ten Bigs each give 80 copies of a 1 MiB label, about 80 MiB once
    // expanded. The file itself is only a little over 1 MiB, below the file limit, and the 168
    // objects are far below the object limit, so this reaches the content limit alone.
    for (int i = 0; i < 8; ++i) copies += std::string(i ? ", " : "") + R"({"template": "Ten"})";
    copies += "]}";
    // Only the start of the message is printed on failure, to keep the output short whatever the
    // message contains.
    EXPECT_NE(validate(copies).find("MiB of content once templates are expanded"), std::string::npos)
        << validate(copies).substr(0, 200);

    // A chain of templates, each the child of the one before, deeper than the object limit.
    std::string chain = R"({"templates": {)";
    // C0 to C79 each have the next template as their only child and C80 ends the chain, which
    // makes 81 nested objects against a limit of 64. The templates stand side by side in the text,
    // so its brackets stay only a few levels deep and the 96-level limit on syntax does not come
    // into play.
    for (int i = 0; i < 80; ++i)
        chain += (i ? ", " : "") + std::string("\"C") + std::to_string(i) +
                 "\": {\"name\": \"c\", \"children\": [{\"template\": \"C" + std::to_string(i + 1) + "\"}]}";
    chain += R"(, "C80": {"name": "end"}}, "objects": [{"template": "C0"}]})";
    EXPECT_NE(validate(chain).find("objects nested deeper than 64"), std::string::npos) << validate(chain);

    // One byte over the limit. The text is nothing but spaces and would fail as a scene anyway, so
    // the message also shows that the size is judged before the content.
    const std::string huge(Limits::maxBytes + 1, ' ');
    EXPECT_NE(validate(huge).find("bad.json: larger than 4096 KiB"), std::string::npos);
}

// A bad scene is refused before anything is built: the world gets no half-built objects or scripts.
TEST_F(SceneValidation, NothingIsCreatedForABadScene) {
    engine::World world;
    // The function runs when the scene is loaded and not when it is added, so the fault appears in
    // loadSceneNow. It captures the fixture to reach the registry, which outlives this local
    // world.
    world.addScene("Bad", [this](engine::Scene& scene) {
        // All objects and components in this scene are sound and only one reference leads nowhere.
        // A loader that built objects first and resolved references afterwards would already have
        // created A and its Holder by then.
        engine::loadSceneText(scene, withHolder(R"("object": "Nowhere")"), "bad.json", registry);
    });
    EXPECT_FALSE(world.loadSceneNow(0));
    // No scene was loaded before, so there is none to fall back on and the current scene stays
    // null. The empty script list shows that no Holder or Target was left behind in the world.
    EXPECT_EQ(world.currentScene(), nullptr);
    EXPECT_TRUE(world.scripts().empty());
}

} // namespace
