// Model files of the resource folder: reading with size and path checks, and the per-process cache.
#include "engine/media/model.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/log.h"
#include "engine/services/paths.h"

namespace engine {

// Names are compared exactly, case included, and if two clips share a name the lower index wins.
int ModelAsset::clipIndex(std::string_view name) const {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

ModelFile::ModelFile(ModelAsset whole) : header_(std::move(whole)), headerIsWhole_(true) {}

ModelFile::ModelFile(ModelAsset header, std::unique_ptr<std::uint8_t[]> bytes, std::size_t size,
                     std::string name)
    : header_(std::move(header)), bytes_(std::move(bytes)), size_(size), name_(std::move(name)) {}

const ModelAsset* ModelFile::whole() const {
    if (headerIsWhole_) return &header_;
    if (bytes_) {
        auto read = readModel({bytes_.get(), size_});
        bytes_.reset(); // decoded once, whatever came of it
        if (auto* why = std::get_if<std::string>(&read))
            log().error(name_ + ": " + *why);
        else
            whole_ = std::make_unique<const ModelAsset>(std::move(std::get<ModelAsset>(read)));
    }
    return whole_.get();
}

namespace {

// Every object and scene load shares one copy per file, read once per process: a launch checks the
// same models for every scene that shows them. Kept to the process's end, never freed.
std::map<std::string, std::shared_ptr<const ModelFile>, std::less<>>& cache() {
    static auto& files = *new std::map<std::string, std::shared_ptr<const ModelFile>, std::less<>>;
    return files;
}

} // namespace

LoadedModel loadModel(std::string_view resourcePath) {
    std::string name(resourcePath);
    if (!name.ends_with(".glb")) name += ".glb";
    const std::filesystem::path relative{name};
    if (name.find('\0') != std::string::npos || relative.is_absolute() || relative.has_root_name())
        return {nullptr,
                "model '" + std::string(resourcePath) + "': the path must stay inside the resource folder"};
    for (const auto& part : relative)
        if (part == "..")
            return {nullptr,
                    "model '" + std::string(resourcePath) + "': the path climbs out of the resource folder"};
    const std::filesystem::path file = resourceFolder() / relative;
    const std::string shown = file.string();
    auto& files = cache();
    if (auto it = files.find(shown); it != files.end()) return {it->second, {}};
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return {nullptr, shown + ": no such model file"};
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return {nullptr, shown + ": cannot be read"};
    if (size > ModelLimits::fileBytes)
        return {nullptr, shown + ": larger than " + std::to_string(ModelLimits::fileBytes >> 20) + " MiB"};
    std::ifstream in(file, std::ios::binary);
    const auto length = static_cast<std::size_t>(size);
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[length]); // the read fills it, not zeroed first
    if (!in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(length)))
        return {nullptr, shown + ": cannot be read"};
    auto read = readModelHeader({bytes.get(), length});
    if (auto* why = std::get_if<std::string>(&read)) return {nullptr, shown + ": " + *why};
    auto model = std::make_shared<const ModelFile>(std::move(std::get<ModelAsset>(read)), std::move(bytes),
                                                   length, shown);
    files[shown] = model;
    return {model, {}};
}

} // namespace engine
