// Damaged files of the data folder set aside before they are replaced: each copy takes the first
// free name, whatever holds a name (an older copy, a folder) is left alone, and past five copies
// the oldest goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/services/file_replace.h"

namespace {

namespace fs = std::filesystem;

class DamagedCopies : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X's in place, so it needs a writable string, and each test gets a
        // folder no other run shares.
        std::string pattern = (fs::temp_directory_path() / "damaged-copies-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "prefs.txt";
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Appends without a separator: ".damaged" gives prefs.txt.damaged beside the file, where /
    // would name an entry inside it.
    fs::path copy(const std::string& suffix) const { return fs::path(file) += suffix; }

    fs::path folder, file;
};

TEST_F(DamagedCopies, AFolderAtTheNameIsLeftAloneAndTheCopyTakesTheNextName) {
    fs::create_directory(copy(".damaged"));
    // The stream is a temporary that closes at the end of the statement, so the bytes are written
    // out before the file is read or moved.
    std::ofstream(copy(".damaged") / "inside") << "planted";
    std::ofstream(file) << "damage";
    engine::MemoryLog log;
    EXPECT_EQ(engine::setAsideDamaged(file), "");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read(copy(".damaged-2")), "damage");
    EXPECT_EQ(read(copy(".damaged") / "inside"), "planted");
    EXPECT_TRUE(log.contains("The damaged prefs.txt is kept as " + copy(".damaged-2").string()));
}

TEST_F(DamagedCopies, EarlierCopiesAreKeptAndPastFiveTheOldestGoes) {
    for (int n = 1; n <= 7; ++n) {
        std::ofstream(file) << "damage " << n;
        ASSERT_EQ(engine::setAsideDamaged(file), "") << n;
    }
    std::vector<std::string> kept;
    // The last call moved prefs.txt away, so only copies are left here; their contents tell which
    // rounds survived, whatever their names.
    for (const auto& entry : fs::directory_iterator(folder)) kept.push_back(read(entry.path()));
    // Directory order is unspecified. With one digit per round, text order is also round order.
    std::sort(kept.begin(), kept.end());
    // Seven rounds with five kept leaves out damage 1 and damage 2.
    EXPECT_EQ(kept, (std::vector<std::string>{"damage 3", "damage 4", "damage 5", "damage 6", "damage 7"}));
}

TEST_F(DamagedCopies, NoFileIsNothingToDo) {
    EXPECT_EQ(engine::setAsideDamaged(file), "");
    // An empty copy made for a missing file would show up here.
    EXPECT_TRUE(fs::is_empty(folder));
}

} // namespace
