#pragma once
// Scene files: reading, validating and building a scene from its JSON file, and the scene list
// (assets/scenes/build.json) that gives every scene its name and build index. The format is in
// docs/scene-format.md. A file is validated whole before anything is created; every refusal is one
// SceneLoadError whose message names the file, the object path, the field and what was expected.
//
// The registry passed in must outlive every builder made from it (the world keeps the builders).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace engine {

class Registry;

// Limits that keep a hostile file from costing unbounded time or memory.
struct SceneFileLimits {
    static constexpr std::size_t maxBytes = 4u << 20;  // file size
    static constexpr int maxNesting = 96;              // JSON nesting of arrays and objects
    static constexpr int maxObjectDepth = 64;          // object tree depth, templates included
    static constexpr int maxTemplateNesting = 16;      // templates instantiated inside templates
    static constexpr std::size_t maxObjects = 100'000; // objects after template expansion
    static constexpr std::size_t maxComponents = 200'000;
    static constexpr std::size_t maxContentBytes = 64u << 20; // objects, components and settings, expanded
    static constexpr std::size_t maxScenes = 256;             // entries of a scene list
};

// Validates the scene text and, when it is valid, builds it into `scene` (two phases: every object
// first, then every reference). Throws SceneLoadError, before creating anything, when it is not.
void loadSceneText(Scene& scene, std::string_view text, std::string_view fileName, const Registry& registry);
void loadSceneFile(Scene& scene, const std::filesystem::path& file, const Registry& registry);

// The first error of the scene text or file, or "" when it would load.
std::string validateSceneText(std::string_view text, std::string_view fileName, const Registry& registry);
std::string validateSceneFile(const std::filesystem::path& file, const Registry& registry);

// A builder for World::addScene that reads, validates and builds the file each time the scene loads,
// so a file changed while the game runs is checked again (and, when bad, not loaded).
SceneBuilder sceneFileBuilder(const Registry& registry, std::filesystem::path file);

// --- the scene list ------------------------------------------------------------------------------

struct SceneListEntry {
    std::string name;
    std::filesystem::path file; // the scene file, relative paths taken from the list's folder
};

// Reads a scene list: {"scenes": [{"name": "MainMenu", "file": "MainMenu.json"}, ...]} in build
// order. Throws SceneLoadError when the list cannot be read or is malformed.
std::vector<SceneListEntry> readSceneList(const std::filesystem::path& buildJson);

// Adds every scene of the list to the world, in build order, each built from its file when loaded.
// Throws SceneLoadError when the list itself is bad; the scene files are read at load time.
void addSceneList(World& world, const Registry& registry, const std::filesystem::path& buildJson);

// Validates the list and every scene file in it; the first error, or "" when all of them load.
std::string validateSceneList(const Registry& registry, const std::filesystem::path& buildJson);

} // namespace engine
