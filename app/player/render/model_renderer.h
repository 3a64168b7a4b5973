#pragma once
// Draws the scene's Model components: each model file's primitives uploaded once (on first sight),
// skinned models posed from their animator every frame and skinned on the GPU from a palette of bone
// matrices. Lit like the shapes (one sun, sky and ground ambient, fog). Opaque primitives draw with
// the opaque shapes; see-through ones (glass, water) are handed back to draw with the see-through pass.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/player/render/gl.h"
#include "app/player/render/view.h"
#include "engine/media/model.h"

namespace engine {
class Model;
class SceneObject;
} // namespace engine

namespace player {

struct SceneLight {
    engine::Vec3 towardsSun{0.0f, 1.0f, 0.0f};
    engine::Vec3 fogColour{0.6f};
    float fogDensity = 0.0f;
};

class ModelRenderer {
public:
    ModelRenderer() = default;
    ~ModelRenderer();
    ModelRenderer(const ModelRenderer&) = delete;
    ModelRenderer& operator=(const ModelRenderer&) = delete;

    bool init(std::string& error);
    // Starts a frame: forgets last frame's list.
    void begin();
    // Takes a model of the walk if it is in view (the frustum test is the caller's).
    void add(const engine::SceneObject& object, const engine::Model& model, float distance);
    // Draws the opaque primitives of what was added, then (`blended`) the see-through ones, farthest first.
    void drawOpaque(const engine::Mat4& viewProj, const engine::Vec3& camera, const SceneLight& light);
    void drawBlended(const engine::Mat4& viewProj, const engine::Vec3& camera, const SceneLight& light);
    int lastModelCount() const { return static_cast<int>(items_.size()); }
    int lastDrawCalls() const { return draws_; }

private:
    struct Gpu {
        struct Part {
            GLuint vao = 0, vbo = 0, ebo = 0;
            GLsizei indexCount = 0;
            bool blend = false;
        };
        std::vector<Part> parts;
    };
    struct Item {
        const Gpu* gpu;
        engine::Mat4 place;
        int firstBone; // into bones_, or -1 for a rigid model
        int boneCount;
        float distance;
    };
    const Gpu& upload(const engine::ModelAsset& asset);
    void setUp(const engine::Mat4& viewProj, const engine::Vec3& camera, const SceneLight& light);
    void draw(const Item& item, bool blend);

    GLuint program_ = 0;
    GLint uViewProj_ = -1, uModel_ = -1, uBones_ = -1, uSkinned_ = -1, uCamera_ = -1, uLight_ = -1,
          uFogColour_ = -1, uFogDensity_ = -1;
    // Keyed by the asset, which the model cache keeps alive for the whole run.
    std::unordered_map<const engine::ModelAsset*, Gpu> uploaded_;
    std::vector<std::shared_ptr<const engine::ModelAsset>> keep_;
    std::vector<Item> items_;
    std::vector<engine::Mat4> bones_;
    std::vector<engine::Mat4> pose_;
    std::vector<const Item*> blended_;
    int draws_ = 0;
};

} // namespace player
