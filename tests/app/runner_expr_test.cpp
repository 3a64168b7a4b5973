// The runner's expressions and value texts: statics, fields of the live instance and properties read
// through the class registry; a step from none gives none; values print in the one form that
// `expect` compares (floats as the shortest text that reads back, texts quoted and escaped).
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "app/runner/expr.h"
#include "app/runner/value_text.h"
#include "engine/core/world.h"
#include "engine/media/animator.h"
#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"
#include "engine/ui/ui.h"

namespace {

using engine::Value;
using game::runner::formatValue;

TEST(ValueText, PrintsEachKindInTheRunnersForm) {
    struct Case {
        Value value;
        const char* text;
    };
    // Floats print without needless parts: 1.0f gives 1 and -0.0f gives 0 with no sign. 0.02555f *
    // 3 must come out as 0.07665, with no stray digits from the multiplication. A quote or
    // backslash inside a text gets a backslash before it, and a null object pointer prints as
    // none, just like an empty Value.
    const Case cases[] = {
        {Value{}, "none"},
        {Value(true), "true"},
        {Value(-42), "-42"},
        {Value(0.1f), "0.1"},
        {Value(1.0f), "1"},
        {Value(-0.0f), "0"},
        {Value(0.02555f * 3), "0.07665"},
        {Value(1e-7f), "1e-07"},
        {Value(engine::Vec3{1.5f, -2.0f, 0.25f}), "(1.5, -2, 0.25)"},
        {Value(glm::vec2{0.0f, 1.0f}), "(0, 1)"},
        {Value(std::string("say \"hi\" \\ bye")), "\"say \\\"hi\\\" \\\\ bye\""},
        {Value(engine::ValueList{Value(1), Value(std::string("a"))}), "[1, \"a\"]"},
        {Value(static_cast<engine::SceneObject*>(nullptr)), "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatValue(c.value), c.text);
    // Shortest text that reads back to the same float.
    const float third = 1.0f / 3.0f;
    // 1/3 has no exact decimal form, so this holds only if formatValue writes enough digits.
    // Comparing floats leaves the number of digits open.
    EXPECT_EQ(std::stof(formatValue(Value(third))), third);
}

TEST(ValueText, ExpectedValuesCompareInTheSameForm) {
    struct Case {
        const char* written;
        const char* compares;
        bool againstFloat = false; // a whole number then reads as the float it is
    };
    // normalizeExpected turns what a script says into the form formatValue prints: +7 and 007 both
    // become 7. 100000 needs the flag, because a float of that size prints as 1e+05 while an
    // integer keeps its digits. (1, x, 3) is no vector of numbers, so it stays as written instead
    // of being refused.
    const Case cases[] = {
        {"1.0", "1"},
        {"100000", "1e+05", true},
        {"100000", "100000"},
        {"+7", "7"},
        {"007", "7"},
        {"0.50", "0.5"},
        {"(1,2, 3.0)", "(1, 2, 3)"},
        {"(1, x, 3)", "(1, x, 3)"},
        {"\"text\"", "\"text\""},
        {"true", "true"},
        {"none", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::runner::normalizeExpected(c.written, c.againstFloat), c.compares) << c.written;
}

TEST(ExprParsing, ReadsHeadsAndSteps) {
    // Parsing stops at the space, so the 0.5 stays out of the expression's text. Class and field
    // form the head, which leaves three steps: [3], child(0) and param(MoveSet_ID).
    auto p = game::runner::parseExpr("TaskTrigger.taskIndication[3].child(0).param(MoveSet_ID) 0.5");
    ASSERT_TRUE(p.expr);
    EXPECT_EQ(p.expr->text, "TaskTrigger.taskIndication[3].child(0).param(MoveSet_ID)");
    ASSERT_EQ(p.expr->steps.size(), 3u);
    EXPECT_EQ(p.expr->steps[0].index, 3);
    EXPECT_EQ(p.expr->steps[1].kind, game::runner::ExprStep::Kind::Child);
    EXPECT_EQ(p.expr->steps[2].name, "MoveSet_ID");
    // levelSelection belongs to the head, so steps[0] is buttons, a plain member.
    EXPECT_EQ(game::runner::parseExpr("Dialogues.levelSelection.buttons.count").expr->steps[0].kind,
              game::runner::ExprStep::Kind::Member);
    // An index or child number has to be a whole number from 0 up, a dot needs a name after it,
    // and find and stickToward need something between their parentheses.
    for (const char* bad :
         {"", "3.x", "A.", "A.b.", "A.b[-1]", "A.b.child(x)", "find()", "A.b!", "A.b.stickToward()"})
        EXPECT_FALSE(game::runner::parseExpr(bad).expr) << bad;
}

// A script with one field of each sort the runner reads.
struct Board : engine::Script {
    engine::Ref<engine::SceneObject> panel;
    std::vector<engine::Ref<engine::SceneObject>> slots;
    engine::Ref<engine::Image> bar;
    static int score;
    static void bind(engine::Binder<Board>& b) {
        b.field("panel", &Board::panel)
            .field("slots", &Board::slots)
            .field("bar", &Board::bar)
            .staticField("score", &Board::score);
    }
};
int Board::score = 7;

class Fixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::registerEngineClasses(registry);
        registry.add<Board>("Board");
        world.addScene("Fixture", [this](engine::Scene& scene) {
            engine::SceneObject& canvas = scene.createRoot("Canvas");
            engine::SceneObject& panel = canvas.createChild("Panel");
            panel.add<engine::Text>().text = "Level 1";
            engine::SceneObject& hidden = canvas.createChild("Hidden");
            // Inner's own flag is untouched, but an inactive parent makes it inactive too:
            // find(Inner) gives none, while slots[0].child(0) still reaches it through the
            // reference.
            hidden.setActive(false);
            hidden.createChild("Inner").setLocalPosition({1, 2, 3});
            engine::SceneObject& barObject = canvas.createChild("Bar");
            engine::Image& bar = barObject.add<engine::Image>();
            bar.setFillAmount(0.25f);
            engine::Animator& animator = barObject.add<engine::Animator>();
            // MoveSet_ID at 0.5 is over the 0.25 threshold, so one frame is enough to leave Idle.
            animator.setGraph({"Idle = idle", "Carry = carry", "Idle -> Carry when MoveSet_ID > 0.25"});
            animator.setFloat("MoveSet_ID", 0.5f);
            engine::SceneObject& logic = scene.createRoot("Logic");
            Board& board = logic.add<Board>();
            board.panel = &panel;
            // The empty second slot tells a none inside the array (slots[1]) from an index past
            // its end (slots[2]).
            board.slots = {engine::Ref<engine::SceneObject>(&hidden), engine::Ref<engine::SceneObject>()};
            board.bar = &bar;
        });
        ASSERT_TRUE(world.loadSceneNow(0));
        world.runFrame(); // the animator steps once: MoveSet_ID takes it to Carry
    }
    // Both kinds of failure come back as text, prefixed "parse: " or "error: ", so a table can
    // list a failing expression beside one that gives a value.
    std::string eval(const std::string& text) {
        auto p = game::runner::parseExpr(text);
        if (!p.expr) return "parse: " + p.error;
        try {
            return formatValue(game::runner::evaluate(*p.expr, world, registry));
        } catch (const game::runner::EvalError& e) {
            return "error: " + e.message;
        }
    }
    engine::Registry registry;
    engine::World world;
};

TEST_F(Fixture, ReadsStaticsFieldsAndProperties) {
    struct Case {
        const char* expr;
        const char* value;
    };
    // Steps after a none keep giving none, as in slots[1].active, but a child number past the end
    // is an error, and so is a property whose component the object lacks. Canvas has Panel, Hidden
    // and Bar as children 0, 1 and 2, so child(2).fill reads the bar's 0.25. An animator parameter
    // that was never set up gives none, not an error.
    const Case cases[] = {
        {"Board.score", "7"},
        {"Board.panel", "Canvas/Panel"},
        {"Board.panel.text", "\"Level 1\""},
        {"Board.panel.parent", "Canvas"},
        {"Board.panel.parent.parent", "none"},
        {"Board.slots.count", "2"},
        {"Board.slots[0].active", "false"},
        {"Board.slots[0].activeSelf", "false"},
        {"Board.slots[0].child(0).localPosition", "(1, 2, 3)"},
        {"Board.slots[1]", "none"},
        {"Board.slots[1].active", "none"},
        {"Board.bar.fill", "0.25"},
        {"Board.bar.enabled", "true"},
        {"Board.bar.param(MoveSet_ID)", "0.5"},
        {"Board.bar.param(Istrigger)", "none"},
        {"Board.bar.state", "\"Carry\""},
        {"Board.panel.state", "error: .state needs an animator; Canvas/Panel has none"},
        {"find(Canvas).child(2).fill", "0.25"},
        {"find(Canvas).count", "3"},
        {"find(Inner).active", "none"}, // find sees only active objects
        {"Device.lastOpened", "\"\""},
        {"Board.slots[2]", "error: [2] is past the end of an array of 2"},
        {"find(Canvas).child(9)", "error: Canvas has 3 children, no child 9"},
        {"Board.panel.fill", "error: .fill needs an image; Canvas/Panel has none"},
        {"Board.panel.stickToward(Bar)",
         "error: .stickToward() needs a walking body or a camera that follows one; Canvas/Panel is neither"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expr), c.value) << c.expr;
}

TEST_F(Fixture, FieldsReadNoneWithoutALiveInstance) {
    // Board lives on Logic, so this leaves the class registered but without an instance: panel and
    // the .text step after it give none, while the static score needs no instance and keeps its 7.
    world.destroy(*world.currentScene()->findPath("Logic"));
    EXPECT_EQ(eval("Board.panel.text"), "none");
    EXPECT_EQ(eval("Board.score"), "7");
}

} // namespace
