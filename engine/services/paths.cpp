/*
 * Holds the data and resource folders and the two storage hooks in function-local statics, which
 * the setters replace and the other functions read. The data folder is worked out on first request
 * unless one was set, then remembered; the resource folder starts as the relative path "assets".
 * Code that replaces a data file reports through dataWritten or dataNotWritten, which pass the
 * news to the installed hook. Nothing here locks this shared state.
 */
#include "engine/services/paths.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace engine {
namespace {

std::filesystem::path defaultDataFolder() {
    // A variable that is set but empty counts as unset, so the next choice applies.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "studentday";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "studentday";
    return std::filesystem::current_path() / "studentday-data";
}

std::filesystem::path& dataSetting() {
    static std::filesystem::path folder;
    return folder;
}

std::function<void(const std::filesystem::path&)>& dataWrittenSetting() {
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

std::function<void(const std::filesystem::path&, const std::string&)>& dataNotWrittenSetting() {
    static std::function<void(const std::filesystem::path&, const std::string&)> hook;
    return hook;
}

std::filesystem::path& resourceSetting() {
    static std::filesystem::path folder = "assets";
    return folder;
}

} // namespace

const std::filesystem::path& dataFolder() {
    auto& folder = dataSetting();
    // Setting an empty path therefore brings the default back on the next call.
    if (folder.empty()) folder = defaultDataFolder();
    std::error_code ignored; // a folder that cannot be made shows up as a failed save or load
    // Runs on every call, so a folder deleted meanwhile is made again.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

void setDataFolder(std::filesystem::path folder) {
    dataSetting() = std::move(folder);
}

void setDataWrittenHook(std::function<void(const std::filesystem::path&)> hook) {
    dataWrittenSetting() = std::move(hook);
}

void setDataNotWrittenHook(std::function<void(const std::filesystem::path&, const std::string&)> hook) {
    dataNotWrittenSetting() = std::move(hook);
}

void dataWritten(const std::filesystem::path& file) {
    if (const auto& hook = dataWrittenSetting()) hook(file);
}

void dataNotWritten(const std::filesystem::path& file, const std::string& why) {
    if (const auto& hook = dataNotWrittenSetting()) hook(file, why);
}

const std::filesystem::path& resourceFolder() {
    return resourceSetting();
}
void setResourceFolder(std::filesystem::path folder) {
    resourceSetting() = std::move(folder);
}

bool liesInside(const std::filesystem::path& folder, const std::filesystem::path& file) {
    std::error_code error;
    const auto root = std::filesystem::weakly_canonical(folder, error);
    if (error) return false;
    const auto target = std::filesystem::weakly_canonical(file, error);
    if (error) return false;
    // Compares whole path components, not characters: with root /app/assets, the target
    // /app/assets-old/x differs at the third component and is outside. The folder itself counts as
    // inside.
    const auto [rootEnd, targetAt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    return rootEnd == root.end();
}

} // namespace engine
