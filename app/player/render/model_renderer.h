#pragma once
// Draws the scene's Model components: each model file's primitives uploaded once (on first sight),
// skinned models posed once a frame (Model::pose, shared by every pass) and skinned on the GPU from
// a palette of bone matrices. Rigid models (props) of one file are drawn together, as instances
// whose placements go in one buffer a frame. Lit like the shapes (lighting.h: sun and its shadows,
// sky and ground ambient, fog) and drawn into the sun's shadow map. Opaque primitives draw with the
// opaque shapes; see-through ones (glass, water) are handed back to draw with the see-through pass,
// and so is the whole of a model whose object is faded (SceneObject::fade: the camera is too close
// to it, or it hides the body).
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/player/render/gl.h"
#include "app/player/render/gl_state.h"
#include "app/player/render/lighting.h"
#include "app/player/render/view.h"
#include "engine/media/model.h"

namespace engine {
class Model;
class SceneObject;
} // namespace engine

namespace player {

// The frame's light, as the scene renderer has it.
struct SceneLight {
    const Daylight& daylight;
    const ShadowMap& shadows;
    engine::Vec3 camera;
    int shadowUnit;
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
    // Takes a model of the walk if it is in view (the frustum test is the caller's); `inMap` is
    // whether it lies inside the sun's shadow map, so that a shadow can fall on it, `casts` whether
    // its shadow may fall on something in view, so that it goes into the map.
    void add(const engine::SceneObject& object, const engine::Model& model, float distance, bool inMap,
             bool casts, GlState& gl);
    // After the frame's last add(): groups the rigid models and uploads their placements.
    void arrange();
    // Draws the opaque primitives of what was added, then (`blended`) the see-through ones, farthest first.
    void drawOpaque(const engine::Mat4& viewProj, const SceneLight& light, GlState& gl);
    void drawBlended(const engine::Mat4& viewProj, const SceneLight& light, GlState& gl);
    // The opaque primitives of what was added, into the bound shadow map.
    void drawDepth(const engine::Mat4& lightViewProj, GlState& gl);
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
        bool inMap;
        bool casts;
        bool mirrored; // placed by a matrix that mirrors (turns the winding round)
        float fade;    // its object's, 1 for opaque
        int placement; // a rigid one's own, into placements_, for the see-through pass
        bool faded() const { return fade < 1.0f; }
        bool skinned() const { return firstBone >= 0; }
        bool blended() const {
            return faded() || std::any_of(gpu->parts.begin(), gpu->parts.end(),
                                          [](const Gpu::Part& p) { return p.blend; });
        }
    };
    // Rigid models of one file and winding, drawn in one call: placements_[first, first + count).
    struct Run {
        const Gpu* gpu;
        bool mirrored;
        bool inMap;
        int first;
        int count;
    };
    // A program and the uniforms that the lit and the depth one share.
    struct Program {
        GLuint program = 0;
        GLint viewProj = -1, model = -1, bones = -1, fade = -1;
        bool locate();
    };
    const Gpu& upload(const engine::ModelAsset& asset, GlState& gl);
    // The lit program, with the shadow map or without (see-through parts, what lies outside the map).
    struct Lit {
        Program program;
        LightingUniforms lighting;
    };
    bool build(Lit& lit, bool shadowed, bool skinned, std::string& error);
    void setUp(const Lit& lit, const engine::Mat4& viewProj, const SceneLight& light, GlState& gl);
    enum Parts { kOpaqueParts, kSeeThroughParts, kEveryPart };
    // `cull`: the side left out (GL_BACK, GL_FRONT) or 0 for none. draw() takes a skinned model,
    // drawRun() rigid ones.
    void draw(const Program& with, const Item& item, Parts parts, GLenum cull, GlState& gl);
    void drawRun(const Run& run, Parts parts, GLenum cull, GlState& gl);
    // Groups `order`'s rigid models into `runs` by file, winding and (`byMap`) Item::inMap, in the
    // order each group's first model comes, and puts their placements in that order.
    void group(const std::vector<const Item*>& order, bool byMap, std::vector<Run>& runs);

    // Each for rigid models, then skinned ones.
    std::array<Lit, 2> shadowed_, sunOnly_;
    std::array<Program, 2> depth_;
    // Keyed by the asset, which the model cache keeps alive for the whole run.
    std::unordered_map<const engine::ModelAsset*, Gpu> uploaded_;
    std::vector<std::shared_ptr<const engine::ModelFile>> keep_;
    std::vector<Item> items_;
    std::vector<engine::Mat4> bones_;
    std::vector<const Item*> blended_;
    std::vector<const Item*> order_;
    std::vector<Run> depthRuns_, opaqueRuns_;
    std::vector<engine::Mat4> placements_;
    GLuint placementBuffer_ = 0;
    std::size_t placementCapacity_ = 0;
    int draws_ = 0;
};

} // namespace player
