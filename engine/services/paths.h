#pragma once
// The two folders of the app: the private data folder (saves, preferences) and the resource folder
// (scenes, sounds). Set once from the command line before the first scene loads.
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

// `--data-dir`, else $XDG_DATA_HOME/studentday, else ~/.local/share/studentday. Created on first use.
const std::filesystem::path& dataFolder();
void setDataFolder(std::filesystem::path folder);

// The storage sync: every file replaced in the data folder calls dataWritten(file) once it is in
// place, and the platform's hook runs (the browser copies the folder to its storage; a player forgets
// an earlier failure of that file). A replacement that failed calls dataNotWritten(file, why), and a
// player tells the person in front of it. No hook: nothing.
void setDataWrittenHook(std::function<void(const std::filesystem::path& file)> hook);
void setDataNotWrittenHook(
    std::function<void(const std::filesystem::path& file, const std::string& why)> hook);
void dataWritten(const std::filesystem::path& file);
void dataNotWritten(const std::filesystem::path& file, const std::string& why);

// `--assets`, else "assets" beside the working directory.
const std::filesystem::path& resourceFolder();
void setResourceFolder(std::filesystem::path folder);

// True when `file` (which exists) lies inside `folder` once links are followed: what the app reads
// from its resource folder must not lead it anywhere else.
bool liesInside(const std::filesystem::path& folder, const std::filesystem::path& file);

} // namespace engine
