#pragma once
// Models: a mesh with vertex colours read from a glTF binary (.glb) of the resource folder, with the
// skeleton it is skinned to and its animation clips. Files are outside input: a damaged, truncated or
// oversized one is refused with one message that names it. A file is read once per process and shared;
// its meshes and clip keys are decoded only when it is first drawn.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct ModelVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec4 colour{1.0f};
    glm::u8vec4 joints{0};
    glm::vec4 weights{1.0f, 0.0f, 0.0f, 0.0f};
};

// One draw: opaque, or blended (see-through glass and water) after everything opaque.
struct ModelPrimitive {
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices; // triangles
    bool blend = false;
};

// A bone: its rest placement relative to its parent bone (-1 for a root), and the inverse of its
// placement in the model at bind time.
struct ModelJoint {
    std::string name;
    int parent = -1;
    Vec3 translation{0.0f};
    Quat rotation = kIdentityRotation;
    Vec3 scale{1.0f};
    Mat4 inverseBind{1.0f};
};

struct ModelChannel {
    enum class Path { Translation, Rotation, Scale };
    int joint = 0;
    Path path = Path::Rotation;
    std::vector<float> times;      // ascending
    std::vector<glm::vec4> values; // one per time: xyz for translation and scale, xyzw for rotation
};

struct ModelClip {
    std::string name;
    float duration = 0.0f;
    std::vector<ModelChannel> channels;
};

struct ModelAsset {
    std::vector<ModelPrimitive> primitives;
    std::vector<ModelJoint> joints; // parents before their children; empty for a rigid model
    std::vector<ModelClip> clips;
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};

    // The index of the clip of that name, or -1.
    int clipIndex(std::string_view name) const;
};

// What a model file may hold at most, so that a hostile file cannot make the game allocate without bound.
struct ModelLimits {
    static constexpr std::size_t fileBytes = 4u << 20;
    static constexpr std::size_t vertices = 1u << 16; // over all primitives
    static constexpr std::size_t indices = 3u << 16;
    static constexpr std::size_t joints = 48; // the shader's bone palette
    static constexpr std::size_t clips = 64;
    static constexpr std::size_t keys = 1u << 16; // over all channels
    static constexpr std::size_t jsonBytes = 1u << 20;
    static constexpr int jsonNesting = 64; // the models of the game nest 6 deep
};

// Reads a glTF binary from memory, whole: the model, or why it is refused (a message without the file
// name).
std::variant<ModelAsset, std::string> readModel(std::span<const std::uint8_t> bytes);
// Reads what a launch checks and headless play uses: the container, the node tree, the skeleton, the
// clips' names (no keys) and the bounds; no primitives. Far quicker than the whole: most of a figure's
// file is its clips' keys and its mesh.
std::variant<ModelAsset, std::string> readModelHeader(std::span<const std::uint8_t> bytes);

// A model as the objects showing it share it: the header at once, and the whole model decoded from the
// file's bytes the first time something draws it (headless nothing does).
class ModelFile {
public:
    // A model that is whole already (made in code, or read whole).
    explicit ModelFile(ModelAsset whole);
    ModelFile(const ModelFile&) = delete;
    ModelFile& operator=(const ModelFile&) = delete;
    // A file's header (readModelHeader) and its `size` bytes; `name` names the file in a message.
    ModelFile(ModelAsset header, std::unique_ptr<std::uint8_t[]> bytes, std::size_t size, std::string name);

    // The skeleton, the clips' names and the bounds (a whole model's primitives and keys too).
    const ModelAsset& header() const { return header_; }
    // The whole model, decoded at the first call; none when its meshes or keys are damaged, which is
    // logged once as an error naming the file.
    const ModelAsset* whole() const;

private:
    ModelAsset header_;
    bool headerIsWhole_ = false;
    mutable std::unique_ptr<std::uint8_t[]> bytes_; // until decoded
    std::size_t size_ = 0;
    mutable std::unique_ptr<const ModelAsset> whole_;
    std::string name_;
};

// Loads "models/bed" (or "models/bed.glb") from the resource folder: its header, once per process.
// The error text names the file.
struct LoadedModel {
    std::shared_ptr<const ModelFile> model;
    std::string error;
};
LoadedModel loadModel(std::string_view resourcePath);

} // namespace engine
