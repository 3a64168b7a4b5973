// Bad command lines, scenario scripts and resource folders, given to the real program: each ends it
// with exit code 2 and one message on standard error (the usage text may follow it), before the
// game prints anything. A level the scene does not have makes the game's own script fail: that
// ends the run with exit 3, one error line naming the script and a message naming the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "child_process.h"

namespace {

using robustness::Finished;
using robustness::runProgram;
using robustness::ScratchFolder;

struct BadInput {
    const char* what;
    std::vector<std::string> args; // "SCRIPT" stands for the script file, "ASSETS" for a broken folder
    std::string script;            // written to the script file, or given on standard input for "-"
    const char* message;           // what the message says
};

// Every line of standard error after the first belongs to the usage text.
bool onlyUsageAfterFirstLine(const std::string& err) {
    std::istringstream lines(err);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line))
        if (line.rfind("usage: ", 0) != 0 && line.rfind("       studentday", 0) != 0) return false;
    return true;
}

TEST(BadInput, EndsWithOneMessageAndExitCode2) {
    const std::string longLine(5000, 'a');
    const std::vector<BadInput> cases = {
        {"an unknown option", {"--headless", "--bogus"}, "", "studentday: unknown option '--bogus'"},
        {"an unknown option beside a query",
         {"--has-desktop", "--bogus"},
         "",
         "studentday: unknown option '--bogus'"},
        {"an option without its value",
         {"--headless", "--data-dir"},
         "",
         "studentday: --data-dir needs a folder"},
        {"a value out of range", {"--headless", "--fps", "0"}, "", "studentday: --fps needs a whole number"},
        {"options that cannot go together",
         {"--headless", "--autoplay", "--script", "SCRIPT"},
         "",
         "studentday: --script and --autoplay cannot go together"},
        {"a script that is not there",
         {"--headless", "--script", "no-such.scenario"},
         "",
         "studentday: cannot read the script no-such.scenario"},
        {"an unknown command",
         {"--headless", "--script", "SCRIPT"},
         "# warm-up\n\njump 3\n",
         ":3: unknown command 'jump'"},
        // (Standard input is played line by line, so the lines before a bad one have run.)
        {"a bad argument", {"--headless", "--script", "SCRIPT"}, "wait 1\nwait -1\n", ":2: "},
        {"a binary file",
         {"--headless", "--script", "SCRIPT"},
         std::string("wait 1\n\0\xff\xfe\n", 10),
         ":2: "},
        {"an over-long line",
         {"--headless", "--script", "SCRIPT"},
         "print " + longLine + "\n",
         ":1: the line is longer"},
        {"a class nobody registered",
         {"--headless", "--script", "SCRIPT"},
         "wait 1\npress NoSuch.Thing\n",
         ":2: no class named 'NoSuch'"},
        {"an operation the class lacks",
         {"--headless", "--script", "SCRIPT"},
         "press Dialogues.NoSuchBtnFun\n",
         ":1: no operation named 'NoSuchBtnFun'"},
        {"a resource folder without the scene list", {"--headless", "--assets", "ASSETS"}, "", "build.json"},
        // Bytes from outside are shown escaped: a NUL no longer cuts the message short, and control
        // characters never reach the terminal.
        {"an option holding raw bytes (UTF-8 stays as it is)",
         {"--headless", "--bó\x01gus\xfe"},
         "",
         "studentday: unknown option '--bó\\x01gus\\xfe'"},
        {"a command holding a NUL and a stray byte",
         {"--headless", "--script", "SCRIPT"},
         std::string("fo\0o\x1b[2J\xff bar\n", 14),
         ":1: unknown command 'fo\\x00o\\x1b[2J\\xff'"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        std::vector<std::string> args = {"--data-dir", (scratch.path() / "data").string()};
        for (const std::string& a : c.args) {
            if (a == "SCRIPT")
                args.push_back(scratch.write("bad.scenario", c.script).string());
            else if (a == "ASSETS")
                args.push_back(scratch.path().string());
            else
                args.push_back(a);
        }
        const Finished run = runProgram(STUDENTDAY_PATH, args, c.script);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.substr(0, run.err.find('\n')).find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(onlyUsageAfterFirstLine(run.err)) << run.err;
    }
}

// Answers that cannot be written (standard output on a full device) are no success.
TEST(BadInput, OutputThatCannotBeWrittenEndsTheRunWithExitThree) {
    ScratchFolder scratch;
    const Finished run = runProgram(
        STUDENTDAY_PATH, {"--headless", "--data-dir", (scratch.path() / "data").string(), "--script", "-"},
        "print GameSaveData.unlockLevel\n", "/dev/full");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "studentday: the output could not be written\n");
}

// A resource folder whose scene list is broken: the launch ends with exit 2 and one message naming
// the file and what is wrong, before any scene runs. The folder is a copy of the game's own with a
// scene list written for each case.
TEST(BadInput, ABrokenSceneListEndsTheLaunchWithOneMessage) {
    namespace fs = std::filesystem;
    const std::string real = "{\"name\": \"Consent\", \"file\": \"Consent.json\"}, "
                             "{\"name\": \"MainMenu\", \"file\": \"MainMenu.json\"}, "
                             "{\"name\": \"SelectionScene\", \"file\": \"SelectionScene.json\"}";
    const std::string gamePlay = ", {\"name\": \"GamePlay\", \"file\": \"GamePlay.json\"}";
    struct Case {
        const char* what;
        std::string entries;                       // the scene list's entries
        std::function<void(const fs::path&)> make; // puts things into the scenes folder
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a number too large", real + gamePlay + ", {\"name\": \"Extra\", \"file\": \"Extra.json\"}",
         [](const fs::path& scenes) { std::ofstream(scenes / "Extra.json") << "{\n  \"speed\": 1e400\n}\n"; },
         "Extra.json: line 2, column 12: field 'speed': the number 1e400 is too large"},
        {"a folder", real + ", {\"name\": \"GamePlay\", \"file\": \"Folder\"}",
         [](const fs::path& scenes) { fs::create_directory(scenes / "Folder"); },
         "Folder: cannot be read (it is a folder)"},
        {"a named pipe", real + ", {\"name\": \"GamePlay\", \"file\": \"Pipe\"}",
         [](const fs::path& scenes) { ASSERT_EQ(::mkfifo((scenes / "Pipe").c_str(), 0600), 0); },
         "Pipe: cannot be read (it is not a regular file)"},
        {"a link out of the folder", real + ", {\"name\": \"GamePlay\", \"file\": \"Device\"}",
         [](const fs::path& scenes) { fs::create_symlink("/dev/null", scenes / "Device"); },
         "scenes[3].file: 'Device' leads out of the list's folder"},
        {"no GamePlay", real, [](const fs::path&) {},
         "build.json: no scene is named \"GamePlay\", and the game loads it by that name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        const fs::path assets = scratch.path() / "assets", scenes = assets / "scenes";
        fs::copy("assets", assets, fs::copy_options::recursive);
        std::ofstream(scenes / "build.json") << "{\"scenes\": [" << c.entries << "]}\n";
        c.make(scenes);
        const Finished run = runProgram(
            STUDENTDAY_PATH,
            {"--headless", "--data-dir", (scratch.path() / "data").string(), "--assets", assets.string()},
            "");
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line\n" << run.err;
    }
}

TEST(BadInput, ALevelTheSceneLacksFailsTheRunWithExitThree) {
    const std::string toLevels = "wait 3\n"
                                 "press PrivacyPolicyController.OnClickContinueButton\n"
                                 "frames 2\n"
                                 "press MainMenuScript.playbtnfun\n"
                                 "frames 2\n"
                                 "press CharacterSelection.Selected\n"
                                 "frames 3\n";
    for (const char* level : {"0", "11", "-2147483648"}) {
        SCOPED_TRACE(level);
        ScratchFolder scratch;
        const std::string script =
            toLevels + "call SelectionScene.LevelSelectionBtnFun(" + level + ")\nframes 40\n";
        const Finished run = runProgram(
            STUDENTDAY_PATH,
            {"--headless", "--data-dir", (scratch.path() / "data").string(), "--script", "-"}, script);
        EXPECT_EQ(run.exitCode, 3) << run.err;
        const std::string failed = "error: LoadingScript on Canvas/LoadingPanel failed in update: ";
        const std::size_t at = run.out.find(failed);
        EXPECT_NE(at, std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("error: ", at + 1), std::string::npos) << "one error line\n" << run.out;
        EXPECT_EQ(
            run.err.rfind("stdin:9: frames 40: the game failed: LoadingScript on Canvas/LoadingPanel", 0), 0u)
            << run.err;
    }
}

// Standard input is played as it arrives: the lines before a bad one have run, the bad one ends the
// run with exit 2, naming it.
TEST(BadInput, AScriptOnStandardInputStopsAtItsBadLine) {
    for (const std::string& bad :
         {std::string("wait -1"), std::string("\0\xff\xfe", 3), std::string(5000, 'a')}) {
        ScratchFolder scratch;
        const Finished run =
            runProgram(STUDENTDAY_PATH,
                       {"--headless", "--data-dir", (scratch.path() / "data").string(), "--script", "-"},
                       "scene\n" + bad + "\nscene\n");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.out.find("= scene Consent 0\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("= scene Consent 0\n"), run.out.rfind("= scene Consent 0\n")) << run.out;
        EXPECT_EQ(run.err.rfind("stdin:2: ", 0), 0u) << run.err;
    }
}

// A model file of the resource folder cut short, or whose JSON nests 20000 deep (which once
// overflowed the stack in the glTF parser): the launch stops before the game starts, with one
// message that names the file.
TEST(BadInput, ADamagedModelStopsTheLaunchNamingTheFile) {
    const std::pair<const char*, std::function<void(const std::filesystem::path&)>> cases[] = {
        {"cut short",
         [](const std::filesystem::path& bed) {
             std::filesystem::resize_file(bed, std::filesystem::file_size(bed) / 2);
         }},
        {"nested 20000 deep",
         [](const std::filesystem::path& bed) {
             std::filesystem::copy_file("fuzz/corpus/model_reader_fuzz/deep-extras.glb", bed,
                                        std::filesystem::copy_options::overwrite_existing);
         }},
    };
    for (const auto& [what, damage] : cases) {
        SCOPED_TRACE(what);
        ScratchFolder scratch;
        const auto assets = scratch.path() / "assets";
        std::filesystem::copy("assets", assets, std::filesystem::copy_options::recursive);
        const auto bed = assets / "models" / "bed.glb";
        damage(bed);
        const Finished run = runProgram(STUDENTDAY_PATH,
                                        {"--headless", "--data-dir", (scratch.path() / "data").string(),
                                         "--assets", assets.string(), "--autoplay"},
                                        "");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(bed.string() + ": "), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
}

} // namespace
