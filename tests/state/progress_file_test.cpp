// The progress file: what a fresh file holds byte for byte, reading back what was written, files the
// reader accepts (a stored unlock below 1 read as 1) and the damaged ones it refuses without
// touching the file or the record in use, the save after such a load keeping the damaged file
// aside, and saves that replace a longer file, never write through a planted link, or cannot be
// written at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/core/log.h"
#include "engine/services/paths.h"
#include "state/game_data_helper.h"
#include "state/game_save_data.h"
#include "state/progress_codec.h"
#include "state/reset_run.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Takes the left side by value and appends to that copy, so a chain such as header + text + tail
// grows one buffer from left to right and leaves the named operands as they were.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The bare characters, with no length prefix and no terminator: kFresh spells its length bytes
// out, and shortString adds one.
Bytes text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}
std::string readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A fresh file, spelled out: header, library, class record, the values 1 and 1, message end.
const Bytes kFresh = Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                           0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00} +
                     Bytes{0x0C, 0x02, 0x00, 0x00, 0x00, 0x41} +
                     text("StudentDay, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null") +
                     Bytes{0x05, 0x01, 0x00, 0x00, 0x00, 0x0C} + text("GameSaveData") +
                     Bytes{0x02, 0x00, 0x00, 0x00, 0x0B} + text("unlockLevel") + Bytes{0x0A} +
                     text("vehicleOne") + Bytes{0x00, 0x00, 0x08, 0x08, 0x02, 0x00, 0x00, 0x00} +
                     Bytes{0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0B};

// Offsets into kFresh.
constexpr std::size_t kLibraryRecord = 17, kLibraryNameLength = 22, kClassRecord = 88, kClassNameLast = 105,
                      kMemberCount = 106, kBinaryTypes = 133, kPrimitiveTypes = 135, kClassLibraryId = 137,
                      kMessageEnd = 149;

// Least significant byte first, whatever the machine's own order: 2 gives 02 00 00 00 and -1 gives
// FF FF FF FF. The cast to unsigned keeps the shifts of a negative value well defined.
Bytes int32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
}
// One length byte, then the characters: "GameSaveData" becomes 0x0C and 12 letters. From 128 on
// the format needs a second length byte, which this does not write.
Bytes shortString(std::string_view s) {
    return Bytes{std::uint8_t(s.size())} + text(s);
}

// A graph with chosen library, member names and values (strings shorter than 128 bytes).
struct Graph {
    std::string library{game::kProgressLibraryName};
    // Written twice by bytes(), in the library record and in the class's reference to it, so
    // another id still gives a consistent graph. The mismatch case has to patch kFresh instead.
    std::int32_t libraryId = 2;
    // names[i] belongs to values[i]: swapping the names alone also swaps which member each number
    // is stored for.
    std::array<std::string, 2> names{"unlockLevel", "vehicleOne"};
    std::array<std::int32_t, 2> values{1, 1};

    // Lays the records down in the order of kFresh: header, library, class with its member names
    // and types, the two values, message end. Nothing is checked, so a test can build a graph that
    // the reader must refuse, such as one with a member named twice.
    Bytes bytes() const {
        return Bytes{0x00} + int32(1) + int32(-1) + int32(1) + int32(0) + Bytes{0x0C} + int32(libraryId) +
               shortString(library) + Bytes{0x05} + int32(1) + shortString("GameSaveData") + int32(2) +
               shortString(names[0]) + shortString(names[1]) + Bytes{0, 0, 8, 8} + int32(libraryId) +
               int32(values[0]) + int32(values[1]) + Bytes{0x0B};
    }
};

// Gives each test an empty data folder of its own and a fresh run. The record is a singleton that
// outlives a test, so without the reset in useFolder one test's unlock would show up in the next.
class ProgressFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in this string, so folder_ is taken from it after the call.
        std::string pattern = (fs::temp_directory_path() / "progress-file-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        useFolder(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The order matters: a run takes its data folder on first use and keeps it, so the reset must
    // follow the new setting for the next path asked for to lie in the new folder. The reset also
    // puts the record back to 1 and 1.
    static void useFolder(const fs::path& folder) {
        engine::setDataFolder(folder);
        game::resetRun();
    }
    fs::path file() const { return folder_ / "GameDataFile.bin"; }
    // Goes round the game's own save and replaces the file's whole content. The stream is a
    // temporary, so the bytes are flushed and the file closed by the end of the statement.
    void write(const Bytes& bytes) const {
        std::ofstream(file(), std::ios::binary)
            .write((const char*)bytes.data(), std::streamsize(bytes.size()));
    }
    // A missing file reads as empty here, just like a file of no bytes; tests that must tell them
    // apart ask the file system.
    Bytes read() const {
        std::ifstream in(file(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // A copy of the two values in use, so that both can be compared in one expectation.
    static game::ProgressValues record() {
        return {game::GameSaveData::Instance().unlockLevel, game::GameSaveData::Instance().vehicleOne};
    }

    fs::path folder_;
};

TEST_F(ProgressFile, FirstRunCreatesTheFreshFileAndALaterRunReadsIt) {
    {
        engine::MemoryLog log;
        const auto result = game::GameDataHelper::LoadProgress();
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(log.texts(), std::vector<std::string>{"File Create"});
        EXPECT_EQ(read(), kFresh);
        EXPECT_EQ(record(), (game::ProgressValues{1, 1}));
        // A value other than the start value 1: after the reset below, a 5 in the record can have
        // come from nowhere but the file.
        game::GameSaveData::Instance().unlockLevel = 5;
        ASSERT_TRUE(game::GameDataHelper::SaveProgess().ok);
    }
    useFolder(folder_); // a new run of the app
    engine::MemoryLog log;
    const auto result = game::GameDataHelper::LoadProgress();
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(log.texts(), std::vector<std::string>{"File Exist"});
    EXPECT_EQ(record(), (game::ProgressValues{5, 1}));
}

TEST_F(ProgressFile, UnlockingKeepsTheStoredVehicleAndReadsBack) {
    // Vehicle 7 differs from the start value 1, so a save that wrote the start value instead of
    // the loaded one would fail the comparison of the whole file.
    write(Graph{.values = {2, 7}}.bytes());
    ASSERT_TRUE(game::GameDataHelper::LoadProgress().ok);
    game::GameSaveData::Instance().unlockLevel = 3;
    ASSERT_TRUE(game::GameDataHelper::SaveProgess().ok);
    EXPECT_EQ(read(), (Graph{.values = {3, 7}}.bytes()));

    useFolder(folder_);
    ASSERT_TRUE(game::GameDataHelper::LoadProgress().ok);
    EXPECT_EQ(record(), (game::ProgressValues{3, 7}));
}

TEST_F(ProgressFile, AcceptsWhatTheFormatAllows) {
    // Members are matched by name, not by place: with the names swapped, the stored 7 and 3 must
    // come back as vehicleOne 7 and unlockLevel 3. The library's name and id are free as long as
    // the class refers to that id.
    const struct {
        const char* name;
        Bytes bytes;
        game::ProgressValues expected;
    } cases[] = {
        {"members in the other order",
         Graph{.names = {"vehicleOne", "unlockLevel"}, .values = {7, 3}}.bytes(),
         {3, 7}},
        {"another library name and id",
         Graph{.library = "Other, Version=2.1.0.0", .libraryId = 9, .values = {4, 1}}.bytes(),
         {4, 1}},
        {"bytes after the message end", Graph{.values = {6, 2}}.bytes() + Bytes{0xDE, 0xAD}, {6, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to 1 and 1, so that values left by the case before cannot pass for loaded ones.
        game::resetRun();
        write(c.bytes);
        const auto result = game::GameDataHelper::LoadProgress();
        EXPECT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(record(), c.expected);
    }
}

TEST_F(ProgressFile, AStoredUnlockOutsideTheLevelsIsReadAsTheNearestLevel) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 1},   {-3, 1},  {INT32_MIN, 1},
                                                           {11, 10}, {99, 10}, {INT32_MAX, 10}};
    // `read` is the expected level here and hides the fixture's read() inside the loop. A stored
    // 11 comes back as 10 and a stored -3 as 1, while vehicle 7 passes through unchanged.
    for (const auto& [stored, read] : cases) {
        SCOPED_TRACE(stored);
        game::resetRun();
        write(Graph{.values = {stored, 7}}.bytes());
        engine::MemoryLog log;
        const auto result = game::GameDataHelper::LoadProgress();
        EXPECT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(record(), (game::ProgressValues{read, 7}));
        EXPECT_TRUE(log.contains(file().string() + " holds unlockLevel " + std::to_string(stored) +
                                 "; it is read as " + std::to_string(read)))
            << ::testing::PrintToString(log.texts());
    }
}

TEST_F(ProgressFile, TheSaveAfterADamagedLoadKeepsTheDamagedFileAsideOnce) {
    const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
        {"damaged bytes", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "not a graph"; }},
        {"an empty file", [](const fs::path& p) { std::ofstream{p}; }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    // += appends to the file name itself, giving a sibling GameDataFile.bin.damaged; the /
    // operator would name something inside GameDataFile.bin.
    const fs::path aside = fs::path(file()) += ".damaged";
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        game::resetRun();
        // Clears the good file that the case before saved, since the folder case could not be made
        // over it. In the first case there is nothing to remove, which is no error.
        fs::remove(file());
        make(file());
        // Taken before the load, to compare with the kept copy later; a folder has no bytes to
        // read and is checked by its type instead.
        const std::string before = fs::is_regular_file(file()) ? readWhole(file()) : "";
        EXPECT_FALSE(game::GameDataHelper::LoadProgress().ok);
        EXPECT_FALSE(fs::exists(aside)) << "a failed load changes nothing";
        game::GameSaveData::Instance().unlockLevel = 2;
        engine::MemoryLog log;
        ASSERT_TRUE(game::GameDataHelper::SaveProgess().ok);
        EXPECT_EQ(log.texts(),
                  std::vector<std::string>{"The damaged GameDataFile.bin is kept as " + aside.string()});
        EXPECT_EQ(read(), (Graph{.values = {2, 1}}.bytes()));
        if (fs::is_regular_file(aside)) {
            EXPECT_EQ(readWhole(aside), before);
        } else {
            EXPECT_TRUE(fs::is_directory(aside));
        }
        // The next save writes over the new file only: the kept copy stays.
        const auto keptSince = fs::last_write_time(aside);
        // The file in place is now a good one. Had this save set it aside as well, the kept copy
        // would be replaced or its time would change.
        ASSERT_TRUE(game::GameDataHelper::SaveProgess().ok);
        EXPECT_TRUE(fs::exists(aside));
        EXPECT_EQ(fs::last_write_time(aside), keptSince);
        // Frees the name for the next case, which expects its own damaged file under exactly this
        // one.
        fs::remove_all(aside);
    }
}

TEST_F(ProgressFile, AFolderAtTheDamagedNameDoesNotStopTheSave) {
    write(text("not a graph"));
    fs::create_directory(fs::path(file()) += ".damaged");
    EXPECT_FALSE(game::GameDataHelper::LoadProgress().ok);
    game::GameSaveData::Instance().unlockLevel = 4;
    ASSERT_TRUE(game::GameDataHelper::SaveProgess().ok);
    EXPECT_EQ(read(), (Graph{.values = {4, 1}}.bytes()));
    // The first name is taken by a folder, so the damaged file goes to the next one, with -2
    // added, and the folder stays as it was.
    EXPECT_EQ(readWhole(fs::path(file()) += ".damaged-2"), "not a graph");
    EXPECT_TRUE(fs::is_directory(fs::path(file()) += ".damaged"));
}

TEST_F(ProgressFile, DamagedFilesFailAndChangeNothing) {
    // Overwrites one byte of a fresh file and keeps its length, so every other offset stays valid.
    auto patched = [](std::size_t at, std::uint8_t value) {
        Bytes b = kFresh;
        b[at] = value;
        return b;
    };
    // Swaps `count` bytes for `with`, which may be longer: the five-byte length prefix in place of
    // one byte moves everything after it by four.
    auto replaced = [](std::size_t at, std::size_t count, const Bytes& with) {
        Bytes b = kFresh;
        b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + count));
        b.insert(b.begin() + std::ptrdiff_t(at), with.begin(), with.end());
        return b;
    };
    // Each entry breaks one rule of an otherwise sound graph. The length prefix carries seven bits
    // a byte, so FF FF FF FF 07 means 2147483647 characters, far more than the file holds.
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"header type changed", patched(0, 0x01)},
        {"library type changed", patched(kLibraryRecord, 0x05)},
        {"class record without member types", patched(kClassRecord, 0x03)},
        {"system class record", patched(kClassRecord, 0x04)},
        {"message end changed", patched(kMessageEnd, 0x00)},
        {"wrong class name", patched(kClassNameLast, 'b')},
        {"member of binary type String", patched(kBinaryTypes, 0x01)},
        {"member of primitive type Int16", patched(kPrimitiveTypes, 0x07)},
        {"member of primitive type Int64", patched(kPrimitiveTypes + 1, 0x09)},
        {"huge library name length", replaced(kLibraryNameLength, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0x07})},
        {"length prefix past five bytes",
         replaced(kLibraryNameLength, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
        {"huge member count", replaced(kMemberCount, 4, int32(0x7FFFFFFF))},
        {"format version 2.0", replaced(9, 4, int32(2))},
        {"root id names no object", replaced(1, 4, int32(3))},
        {"no root object, the class record numbered 0 to match",
         [&] {
             // The root id and the class record's own id are both set to 0, so they still agree;
             // the graph must be refused because 0 names no object, not because of a mismatch.
             Bytes b = replaced(1, 4, int32(0));
             b[kClassRecord + 1] = 0x00;
             return b;
         }()},
        {"class names another library", replaced(kClassLibraryId, 4, int32(3))},
        {"a member named twice", Graph{.names = {"unlockLevel", "unlockLevel"}}.bytes()},
        {"an unknown member", Graph{.names = {"unlockLevel", "vehicleTwo"}}.bytes()},
    };
    // Every proper prefix, from the empty file to 149 of the 150 bytes. The longest already holds
    // both values and lacks just the message end, yet must be refused.
    for (std::size_t size = 0; size < kFresh.size(); ++size)
        cases.emplace_back("cut at " + std::to_string(size),
                           Bytes(kFresh.begin(), kFresh.begin() + std::ptrdiff_t(size)));

    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        write(bytes);
        // 4 and 9 differ from the 1 and 1 stored in most of these files, so a reader that filled
        // in the record before it had checked the whole graph would be caught.
        game::GameSaveData::Instance().unlockLevel = 4;
        game::GameSaveData::Instance().vehicleOne = 9;
        const auto result = game::GameDataHelper::LoadProgress();
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.reason.find("GameDataFile.bin"), std::string::npos) << result.reason;
        EXPECT_EQ(record(), (game::ProgressValues{4, 9}));
        EXPECT_EQ(read(), bytes);
    }
}

TEST_F(ProgressFile, SomethingElseInTheFilesPlaceFailsAtOnceAndChangesNothing) {
    // Opening a named pipe for reading normally waits for a writer, and none comes here. The
    // ASSERT inside the lambda leaves the lambda, not the test.
    const std::pair<const char*, void (*)(const fs::path&)> cases[] = {
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        make(file());
        game::GameSaveData::Instance().unlockLevel = 4;
        const auto result = game::GameDataHelper::LoadProgress(); // a pipe would block here
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.reason.find("not a regular file"), std::string::npos) << result.reason;
        EXPECT_EQ(game::GameSaveData::Instance().unlockLevel, 4);
        fs::remove(file());
    }
}

TEST_F(ProgressFile, SavingOverALongerFileLeavesOnlyTheNewGraph) {
    // 1000 bytes against a graph of 150: writing in place without cutting the file would leave 850
    // old bytes. A load would not notice, as bytes after the message end are accepted, so the
    // whole file is compared.
    write(Bytes(1000, 0xEE));
    game::GameSaveData::Instance().unlockLevel = 3;
    ASSERT_TRUE(game::GameDataHelper::SaveProgess().ok);
    EXPECT_EQ(read(), (Graph{.values = {3, 1}}.bytes()));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()),
              1); // no temporary left
}

TEST_F(ProgressFile, ASaveClearsTheTemporariesOfSavesKilledBeforeTheirRename) {
    // These end in six characters after "tmp-", while "notmine" has seven: a name that merely
    // starts alike must survive the clean-up.
    for (const char* leftover : {"GameDataFile.bin.tmp-a1B2c3", "GameDataFile.bin.tmp-ZZZZZZ"})
        std::ofstream(folder_ / leftover) << "half a graph";
    std::ofstream(folder_ / "GameDataFile.bin.tmp-notmine") << "kept"; // not a save's temporary
    std::ofstream(folder_ / "prefs.txt") << "kept";
    ASSERT_TRUE(game::GameDataHelper::SaveProgess().ok);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"GameDataFile.bin", "GameDataFile.bin.tmp-notmine", "prefs.txt"}));
}

TEST_F(ProgressFile, AFolderThatCannotBeWrittenFailsTheSaveAndKeepsTheUnlock) {
    std::ofstream(folder_ / "plain-file") << "x";
    // A path below a plain file fails for every user, whereas root would pass a mere lack of write
    // permission. This also resets the record, so the unlock is set after it.
    useFolder(folder_ / "plain-file" / "data"); // cannot be created, even by root
    game::GameSaveData::Instance().unlockLevel = 3;
    const auto save = game::GameDataHelper::SaveProgess();
    EXPECT_FALSE(save.ok);
    EXPECT_FALSE(save.reason.empty());
    EXPECT_EQ(game::GameSaveData::Instance().unlockLevel, 3);

    engine::MemoryLog log;
    // No progress file exists at that path, so the load takes the first-run way, logs that it
    // creates one and then fails to write it; the unlock of 3 must outlast that too.
    EXPECT_FALSE(game::GameDataHelper::LoadProgress().ok);
    EXPECT_TRUE(log.contains("File Create"));
    EXPECT_EQ(game::GameSaveData::Instance().unlockLevel, 3);
}

} // namespace
