// Scenario scripts and the command line: every command form reads into its parts, a bad line is
// refused with its line number, names unknown to the class registry are refused before anything
// runs, and the command line refuses options that cannot go together.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/runner/command_line.h"
#include "app/runner/scenario.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace {

using game::runner::Command;
using game::runner::Scenario;
using game::runner::ScenarioError;
using game::runner::Target;

// Parses a script of one line and returns its command by value, since the parsed result dies with
// this call. A refused line is first recorded with the parser's message; std::get then throws,
// which ends the test.
Command one(const std::string& line) {
    auto result = game::runner::parseScenario(line, "t");
    if (auto* e = std::get_if<ScenarioError>(&result)) ADD_FAILURE() << line << ": " << e->message;
    const auto& s = std::get<Scenario>(result);
    EXPECT_EQ(s.commands.size(), 1u) << line;
    // front() on an empty list is undefined, so a default Command stands in after the count has
    // failed.
    return s.commands.empty() ? Command{} : s.commands.front();
}

TEST(ScenarioParsing, ReadsEveryCommandForm) {
    EXPECT_DOUBLE_EQ(one("wait 2.5").seconds, 2.5);
    EXPECT_EQ(one("frames 40").frames, 40);

    const Command press = one("press SelectionScene.LevelSelectionBtnFun(3)");
    EXPECT_EQ(press.kind, Command::Kind::Press);
    EXPECT_EQ(press.operation.className, "SelectionScene");
    EXPECT_EQ(press.operation.method, "LevelSelectionBtnFun");
    EXPECT_EQ(press.operation.argument, 3);
    // Without parentheses the argument stays unset, which is not the same as 0.
    EXPECT_FALSE(one("call Dialogues.PauseBTnFun").operation.argument);

    // The word task, a path with slashes and an expression each give their own target kind.
    // Class.field counts as the head, so taskIndication[3] leaves one step.
    EXPECT_EQ(one("walk-to task").target.kind, Target::Kind::Task);
    EXPECT_EQ(one("drive-to World/Street/Destination").target.kind, Target::Kind::Path);
    const Command walk = one("walk-to TaskTrigger.taskIndication[3]");
    ASSERT_EQ(walk.target.kind, Target::Kind::Expression);
    EXPECT_EQ(walk.target.expr->steps.size(), 1u);
    EXPECT_EQ(one("teleport find(Bed)").target.kind, Target::Kind::Expression);

    const Command ads = one("ads video video1 latency 2");
    EXPECT_EQ(ads.ads.network, "video");
    EXPECT_EQ(ads.ads.kind, "video1");
    EXPECT_DOUBLE_EQ(ads.ads.latency, 2.0);
    EXPECT_EQ(one("ads admob interstitial nofill").ads.mode, game::runner::AdsSetting::Mode::NoFill);

    // A # after the value starts a comment, but inside a quoted text it is kept, and the quotes
    // stay in expected as well.
    const Command expect = one("expect Dialogues.levelCompleted.active true  # after the eating scene");
    EXPECT_EQ(expect.expr->text, "Dialogues.levelCompleted.active");
    EXPECT_EQ(expect.expected, "true");
    EXPECT_EQ(one("expect find(Label).text \"a # b\"").expected, "\"a # b\"");
    // The name runs to the closing parenthesis, so it may hold a space.
    EXPECT_EQ(one("print find(Sound BG).active").expr->findName, "Sound BG");
    for (const char* bare : {"ad-close", "scene", "quit"}) EXPECT_EQ(one(bare).text, bare);

    const Command stick = one("stick -0.5 1 2.5");
    EXPECT_EQ(stick.kind, Command::Kind::Stick);
    EXPECT_EQ(stick.axes, glm::vec2(-0.5f, 1.0f));
    EXPECT_DOUBLE_EQ(stick.seconds, 2.5);
    EXPECT_EQ(one("drag 0.25 -0.1").axes, glm::vec2(0.25f, -0.1f));
}

TEST(ScenarioParsing, SkipsCommentsAndBlankLinesAndKeepsLineNumbers) {
    auto result = game::runner::parseScenario("# first launch\n\n   \nwait 1\n  # indented\nscene\n", "t");
    const auto& s = std::get<Scenario>(result);
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].line, 4);
    EXPECT_EQ(s.commands[1].line, 6);
}

TEST(ScenarioParsing, RefusesABadLineNamingIt) {
    struct Case {
        const char* line;
        const char* says;
    };
    // NaN makes every ordered comparison false, so a check for "below the minimum or above the
    // maximum" would let it through; wait and drag both have to refuse it. 99999999999 is all
    // digits but does not fit a 32-bit int. The second column is only a fragment of the message,
    // so the rest of its wording may change.
    const Case cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"wait", "seconds"},
        {"wait -1", "seconds"},
        {"wait nan", "seconds"},
        {"frames 2.5", "whole number"},
        {"press Dialogues", "Class.method"},
        {"press Dialogues.NextBTnFUn(x)", "whole number"},
        {"press Dialogues.NextBTnFUn(99999999999)", "whole number"},
        {"walk-to", "expected 'task'"},
        {"ads facebook banner fill", "admob, audience or video"},
        {"ads admob video fill", "banner, interstitial or rewarded"},
        {"ads admob banner latency 5000", "0 to 3600"},
        {"ads admob banner", "fill, nofill or latency"},
        {"print", "expected an expression"},
        {"print TaskTrigger.counterOftask extra", "one expression"},
        {"print find(Canvas", "closing ')'"},
        {"print X.y[2", "closing ']'"},
        {"print Device.other", "lastOpened"},
        {"expect TaskTrigger.counterOftask", "the value it should have"},
        {"scene now", "takes no arguments"},
        {"stick 0 1", "X and Y from -1 to 1"},
        {"stick 1.5 0 1", "X and Y from -1 to 1"},
        {"stick 0 1 -2", "X and Y from -1 to 1"},
        {"drag 0.5", "DX and DY"},
        {"drag nan 0", "DX and DY"},
    };
    for (const Case& c : cases) {
        auto result = game::runner::parseScenario(std::string("wait 1\n") + c.line + "\n", "first.scenario");
        const auto* e = std::get_if<ScenarioError>(&result);
        ASSERT_TRUE(e) << c.line;
        EXPECT_EQ(e->line, 2) << c.line;
        EXPECT_NE(e->message.find(c.says), std::string::npos) << c.line << " -> " << e->message;
        // rfind from position 0 can match only at the very start, so a result of 0 means the text
        // begins with the script's name and line.
        EXPECT_EQ(e->text("first.scenario").rfind("first.scenario:2: ", 0), 0u);
    }
}

TEST(ScenarioParsing, RefusesAHugeScriptOrLine) {
    const std::string longLine(game::runner::ScenarioLimits::maxLineLength + 1, 'x');
    EXPECT_TRUE(std::holds_alternative<ScenarioError>(game::runner::parseScenario(longLine, "t")));
    // No line here is long and none holds a command, so it is the size of the whole script that
    // gets refused.
    const std::string huge(game::runner::ScenarioLimits::maxBytes + 1, '\n');
    EXPECT_TRUE(std::holds_alternative<ScenarioError>(game::runner::parseScenario(huge, "t")));
}

// A class to check names against.
struct Panel : engine::Script {
    int count = 0;
    static int shown;
    void Open() {}
    // Takes an argument where Open takes none, so a mismatch can be tried both ways.
    void Pick(int) {}
    static void bind(engine::Binder<Panel>& b) {
        b.field("count", &Panel::count)
            .method("Open", &Panel::Open)
            .method("Pick", &Panel::Pick)
            .staticField("shown", &Panel::shown);
    }
};
int Panel::shown = 0;

TEST(ScenarioChecking, RefusesNamesTheRegistryDoesNotKnow) {
    engine::Registry registry;
    registry.add<Panel>("Panel");
    struct Case {
        const char* line;
        const char* says; // "" when the line is good
    };
    // press may leave out Pick's argument because it only selects a button, while call has to
    // supply it. In Panel.count.count the step after the field is not refused at this stage.
    // Panel.nothing cannot pass as a path the way Crate.001 does, because Panel is a registered
    // class.
    const Case cases[] = {
        {"press Panel.Open", ""},
        {"press Panel.Pick", ""}, // any argument
        {"call Panel.Pick(2)", ""},
        {"print Panel.shown", ""},
        {"expect Panel.count.count 0", ""},
        {"walk-to Crate.001", ""}, // no class Crate: an object's path
        {"press Menu.Open", "no class named 'Menu'"},
        {"press Panel.Close", "no operation named 'Close'"},
        {"call Panel.Pick", "needs an argument"},
        {"call Panel.Open(1)", "takes no argument"},
        {"print Panel.size", "no field or static named 'size'"},
        {"walk-to Panel.nothing", "no field or static"},
    };
    for (const Case& c : cases) {
        auto result = game::runner::parseScenario(c.line, "t");
        // Each line in the table has to parse, since std::get throws on a ScenarioError; the names
        // are judged by checkScenario alone.
        auto& s = std::get<Scenario>(result);
        const auto error = game::runner::checkScenario(s, registry);
        if (*c.says == '\0') {
            EXPECT_FALSE(error) << c.line << " -> " << error->message;
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences error.
            ASSERT_TRUE(error) << c.line;
            EXPECT_NE(error->message.find(c.says), std::string::npos) << c.line << " -> " << error->message;
        }
    }
}

TEST(CommandLine, ReadsOptionsAndRefusesWhatCannotGoTogether) {
    using game::runner::AppOptions;
    auto parse = [](std::vector<std::string> args) { return game::runner::parseCommandLine(args); };

    auto good =
        parse({"--headless", "--data-dir", "/tmp/d", "--fps", "30", "--autoplay", "--character", "1"});
    ASSERT_TRUE(std::holds_alternative<AppOptions>(good));
    const auto& o = std::get<AppOptions>(good);
    EXPECT_TRUE(o.headless && o.autoplay);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.character, 1);
    EXPECT_EQ(o.dataDir->string(), "/tmp/d");

    // --character needs --autoplay and refuses 2, --autoplay excludes --script, and a size needs
    // both numbers and must not be as small as 10x10. Each list starts with --headless, since
    // without it an unknown option is passed on instead of refused.
    const std::vector<std::vector<std::string>> refusals = {
        {"--headless", "--fps", "0"},
        {"--headless", "--fps", "fast"},
        {"--headless", "--autoplay", "--character", "2"},
        {"--headless", "--character", "1"},
        {"--headless", "--autoplay", "--script", "x.scenario"},
        {"--headless", "--bogus"},
        {"--headless", "--data-dir"},
        {"--headless", "--size", "800"},
        {"--headless", "--size", "10x10"},
    };
    // A refusal comes back as a std::string in place of the options. args[1] labels the failure,
    // so each list needs at least two entries.
    for (const auto& args : refusals)
        EXPECT_TRUE(std::holds_alternative<std::string>(parse(args))) << args[1];
    // The view's size serves the headless view and the desktop's window alike.
    auto sized = parse({"--headless", "--size", "720x1280"});
    ASSERT_TRUE(std::holds_alternative<AppOptions>(sized));
    EXPECT_EQ(std::get<AppOptions>(sized).viewWidth, 720);
    EXPECT_EQ(std::get<AppOptions>(sized).viewHeight, 1280);
    // Without --headless, options it does not know are the desktop player's.
    auto desktop = parse({"--no-vsync"});
    ASSERT_TRUE(std::holds_alternative<AppOptions>(desktop));
    // --no-vsync has to be kept in rest, and nothing else with it; after --headless an unknown
    // option is refused, as --bogus is above.
    EXPECT_EQ(std::get<AppOptions>(desktop).rest.size(), 1u);
}

} // namespace
