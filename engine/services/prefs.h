#pragma once
// The preference store: integer values under text keys, kept in one file of the data folder
// ("prefs.txt"). The file is read on first use; every change is written at once and atomically
// (engine/services/file_replace.h), so a crash leaves the old file or the new one. A file
// that cannot be read is reported in the log and the store starts empty; before it is replaced,
// the damaged file is kept beside it as "prefs.txt.damaged".
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The file's content as a map, or none when it is damaged (`why` then says how). Never throws.
std::optional<std::map<std::string, int, std::less<>>> readPrefsText(std::string_view text,
                                                                     std::string* why = nullptr);
std::string writePrefsText(const std::map<std::string, int, std::less<>>& values);

class Prefs {
public:
    // With no file given, the store uses "prefs.txt" in the data folder, resolved on first use.
    Prefs() = default;
    explicit Prefs(std::filesystem::path file) : file_(std::move(file)) {}

    // A missing key reads 0.
    int getInt(std::string_view key);
    bool hasKey(std::string_view key);
    // Stores the value and writes the file; false (with the error logged) when the file could not be
    // written, in which case the value is still held for this run.
    bool setInt(std::string_view key, int value);

    // The file the store reads and writes.
    std::filesystem::path file() const;

    static constexpr std::size_t kMaxFileSize = 1 << 20;

private:
    void load();
    bool save();

    std::filesystem::path file_;
    bool loaded_ = false;
    bool damaged_ = false; // the file on disk could not be read and is not yet set aside
    std::map<std::string, int, std::less<>> values_;
};

} // namespace engine
