// Model files of the resource folder: reading with size and path checks, and the per-process cache.
#include "engine/media/model.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/services/paths.h"

namespace engine {

// Names are compared exactly, case included, and if two clips share a name the lower index wins.
int ModelAsset::clipIndex(std::string_view name) const {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

struct Cached {
    // Size and write time as taken just before the file was read; a later call compares both with
    // the file on disk.
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    std::shared_ptr<const ModelAsset> model;
};

// Models never change once read, so every object and scene load shares one copy per file; a file
// changed on disk is read again.
std::map<std::string, Cached>& cache() {
    static std::map<std::string, Cached> files;
    return files;
}

} // namespace

LoadedModel loadModel(std::string_view resourcePath) {
    std::string name(resourcePath);
    // Done first, so that "models/bed" and "models/bed.glb" end up as the same cache key.
    if (!name.ends_with(".glb")) name += ".glb";
    const std::filesystem::path relative{name};
    // On Windows "C:bed" is not absolute yet has a root name, and joining it could discard the
    // resource folder.
    if (name.find('\0') != std::string::npos || relative.is_absolute() || relative.has_root_name())
        return {nullptr,
                "model '" + std::string(resourcePath) + "': the path must stay inside the resource folder"};
    // Whole path parts are compared: "a..b" passes, while "a/../b" is refused even though it would
    // stay inside.
    for (const auto& part : relative)
        if (part == "..")
            return {nullptr,
                    "model '" + std::string(resourcePath) + "': the path climbs out of the resource folder"};
    const std::filesystem::path file = resourceFolder() / relative;
    const std::string shown = file.string();
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return {nullptr, shown + ": no such model file"};
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    const auto written = std::filesystem::last_write_time(file, error);
    if (error) return {nullptr, shown + ": cannot be read"};
    auto& files = cache();
    if (auto it = files.find(shown);
        it != files.end() && it->second.size == size && it->second.written == written)
        return {it->second.model, {}};
    // Tested before the buffer is allocated; exactly 4 MiB still passes, and the shift turns
    // 4194304 bytes into the 4 shown.
    if (size > ModelLimits::fileBytes)
        return {nullptr, shown + ": larger than " + std::to_string(ModelLimits::fileBytes >> 20) + " MiB"};
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Also catches a stream that failed to open and a file that has shrunk since its size was
    // taken.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return {nullptr, shown + ": cannot be read"};
    auto read = readModel(bytes);
    if (auto* why = std::get_if<std::string>(&read)) return {nullptr, shown + ": " + *why};
    auto model = std::make_shared<const ModelAsset>(std::move(std::get<ModelAsset>(read)));
    // Only accepted models get here, so a refused file is tried again on the next call. Replacing
    // a stale entry leaves earlier holders with their old model.
    files[shown] = Cached{size, written, model};
    return {model, {}};
}

} // namespace engine
