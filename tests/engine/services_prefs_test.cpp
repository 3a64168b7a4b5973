// The preference store: values survive to the next run, a missing key reads 0, a damaged file is
// reported, read as empty and kept aside instead of being written over, and a save writes only
// files of its own making.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/services/prefs.h"

namespace {

namespace fs = std::filesystem;

class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time apart. Tests within one process
        // share the name, so the folder is cleared before each.
        folder = fs::temp_directory_path() / ("studentday-prefs-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / "prefs.txt";
    }
    void TearDown() override { fs::remove_all(folder); }
    void write(const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
    std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path folder, file;
};

TEST_F(PrefsFile, ValuesLastToTheNextRun) {
    {
        // This store is gone before the next one opens the path, so the values read below must
        // come from the file.
        engine::Prefs prefs(file);
        EXPECT_EQ(prefs.getInt("PolicyAgreed"), 0);
        EXPECT_FALSE(prefs.hasKey("PolicyAgreed"));
        EXPECT_TRUE(prefs.setInt("PolicyAgreed", 1));
        // The key holds a blank, the separator, the escape sign and a line end, each of which
        // would break a line if written plainly. INT_MIN and INT_MAX test both ends of the range.
        EXPECT_TRUE(prefs.setInt("odd key=%\n", INT_MIN));
        EXPECT_TRUE(prefs.setInt("max", INT_MAX));
    }
    engine::Prefs next(file);
    EXPECT_EQ(next.getInt("PolicyAgreed"), 1);
    EXPECT_EQ(next.getInt("odd key=%\n"), INT_MIN);
    EXPECT_EQ(next.getInt("max"), INT_MAX);
    EXPECT_TRUE(next.hasKey("PolicyAgreed"));
    // No temporary is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(PrefsFile, ADamagedFileIsReportedReadAsEmptyAndKeptAside) {
    // Several cases would give 1 if read leniently: 4294967297 is 2^32 + 1 and wraps to 1 in 32
    // bits. The case with a null byte passes its length, 19 header bytes plus 16, because a plain
    // literal would end at the null. The last case exceeds the size limit by the 19 bytes of its
    // header.
    const std::string cases[] = {
        "",                                              // cut off before anything was written
        "PolicyAgreed=1\n",                              // no header
        "studentday-prefs 1\nPolicyAgreed\n",            // no value
        "studentday-prefs 1\nPolicyAgreed=yes\n",        // not a number
        "studentday-prefs 1\nPolicyAgreed=4294967297\n", // out of range
        "studentday-prefs 1\nPolicyAgreed=1 \n",         // trailing bytes
        "studentday-prefs 1\n%zz=1\n",                   // broken escape
        "studentday-prefs 1\nbad key=1\n",               // a blank written plainly
        std::string("studentday-prefs 1\nPolicy\0Agreed=1\n", 35),
        "studentday-prefs 1\n" + std::string(engine::Prefs::kMaxFileSize, 'x'),
    };
    for (const std::string& bytes : cases) {
        write(bytes);
        // Made before the store, so it catches the warning whether the file is read on
        // construction or at the first get.
        engine::MemoryLog log;
        engine::Prefs prefs(file);
        // The message is cut to 60 bytes so that the oversized case does not flood the output.
        EXPECT_EQ(prefs.getInt("PolicyAgreed"), 0) << bytes.substr(0, 60);
        ASSERT_EQ(log.lines().size(), 1u) << bytes.substr(0, 60);
        EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Warning);
        EXPECT_TRUE(prefs.setInt("PolicyAgreed", 1));
        // Checked after the save, which must have moved the damaged bytes aside unchanged.
        EXPECT_EQ(read(fs::path(file) += ".damaged"), bytes) << bytes.substr(0, 60);
        EXPECT_EQ(engine::Prefs(file).getInt("PolicyAgreed"), 1);
        // Frees the name; otherwise the next case's copy would go to .damaged-2 and the check
        // above would miss it.
        fs::remove(fs::path(file) += ".damaged");
    }
}

TEST_F(PrefsFile, AFolderAtTheDamagedNameDoesNotStopTheSave) {
    write("damaged");
    fs::create_directory(fs::path(file) += ".damaged");
    engine::Prefs prefs(file);
    EXPECT_TRUE(prefs.setInt("PolicyAgreed", 1));
    EXPECT_EQ(engine::Prefs(file).getInt("PolicyAgreed"), 1);
    EXPECT_EQ(read(fs::path(file) += ".damaged-2"), "damaged");
    fs::remove_all(fs::path(file) += ".damaged");
    fs::remove(fs::path(file) += ".damaged-2");
}

TEST_F(PrefsFile, ANamedPipeInTheFilesPlaceIsReportedNotWaitedOn) {
    // Opening a pipe for reading normally waits until a writer opens it, and none ever does here.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    engine::MemoryLog log;
    engine::Prefs prefs(file);
    EXPECT_EQ(prefs.getInt("PolicyAgreed"), 0); // a blocking open would hang here
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("not a regular file"), std::string::npos) << log.lines()[0].text;
    EXPECT_TRUE(prefs.setInt("PolicyAgreed", 1)); // the pipe is set aside, a file written
    EXPECT_EQ(engine::Prefs(file).getInt("PolicyAgreed"), 1);
}

TEST_F(PrefsFile, AFileThatCannotBeWrittenKeepsTheValueForTheRun) {
    // A plain file used as a parent folder makes the save fail for every user, even one whom
    // permissions would not stop.
    std::ofstream(folder / "plain-file") << "x";
    engine::Prefs prefs(folder / "plain-file" / "prefs.txt"); // its folder cannot exist
    // Made after the store, so the single line counted below comes from the save or the read after
    // it.
    engine::MemoryLog log;
    EXPECT_FALSE(prefs.setInt("PolicyAgreed", 1));
    // The failed save is reported by the return value, yet the new value stays in memory.
    EXPECT_EQ(prefs.getInt("PolicyAgreed"), 1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
}

TEST_F(PrefsFile, ASaveNeverWritesThroughALinkPlantedBesideTheFile) {
    const fs::path victim = folder / "outside.txt";
    std::ofstream(victim) << "not the game's";
    // Names a save might pick for its temporary file, each already a link to the victim; opening
    // one for writing would follow it.
    for (const char* planted : {"prefs.txt.tmp", "prefs.txt.tmp-XXXXXX", "prefs.txt.new"})
        fs::create_symlink(victim, folder / planted);
    // A valid file, so the save takes its ordinary path. It holds 2, so reading 1 later proves
    // that the new value was stored.
    write("studentday-prefs 1\nPolicyAgreed=2\n");
    engine::Prefs prefs(file);
    EXPECT_TRUE(prefs.setInt("PolicyAgreed", 1));
    EXPECT_EQ(read(victim), "not the game's");
    EXPECT_EQ(engine::Prefs(file).getInt("PolicyAgreed"), 1);
    // Reading follows links, so the value alone would not reveal a planted link moved into the
    // file's place.
    EXPECT_FALSE(fs::is_symlink(file));
}

} // namespace
