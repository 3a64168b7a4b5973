// The models' view. Sections: shaders, uploading, the frame's list, drawing.
#include "app/player/render/model_renderer.h"

#include <algorithm>
#include <cstdint>

#include <glm/gtc/type_ptr.hpp>

#include "app/player/render/shader.h"
#include "engine/core/object.h"
#include "engine/media/animator.h"
#include "engine/media/model_component.h"

namespace player {
namespace {

// ---- shaders -------------------------------------------------------------------------------------

constexpr int kPalette = static_cast<int>(engine::ModelLimits::joints);

// Where a vertex of the model's pose is in the world: its joints' matrices mixed by its weights and
// placed by the model's matrix, or for a rigid model (an instance) placed by its instance's matrix.
// Shared by the lit and the depth stages, after their attributes. Rigid and skinned models have
// programs of their own (SKINNED is defined in front of the skinned ones): a software renderer
// works out both sides of a branch for every vertex.
const char* kSkinning = R"(
uniform mat4 uViewProj;
#ifdef SKINNED
uniform mat4 uModel;
uniform mat4 uBones[48];
mat4 placing() {
    return uModel * (aWeights.x * uBones[int(aJoints.x)] + aWeights.y * uBones[int(aJoints.y)] +
                     aWeights.z * uBones[int(aJoints.z)] + aWeights.w * uBones[int(aJoints.w)]);
}
#else
layout(location = 5) in vec4 iPlace0;
layout(location = 6) in vec4 iPlace1;
layout(location = 7) in vec4 iPlace2;
layout(location = 8) in vec4 iPlace3;
mat4 placing() { return mat4(iPlace0, iPlace1, iPlace2, iPlace3); }
#endif
)";

// The locations must match the glVertexAttribPointer calls in upload(). Only what skinning needs
// is declared here, so that the depth stage can share it; the normal (1) and the colour (2) are
// added by kVertex.
const char* kAttributes = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
)";

const char* kVertex = R"(
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
uniform float uFade; // the object's fade: a figure the camera is too close to, a bus in the way
out float vAlpha;
void main() {
    mat4 place = placing();
    vec4 world = place * vec4(aPosition, 1.0);
    vec3 n = normalize(mat3(place) * aNormal);
    vec3 toEye = uCamera - world.xyz;
    litVertex(world.xyz, n, aColour.rgb);
    // a touch of rim light keeps the figures' outlines clear against the ground
    float rim = pow(1.0 - max(dot(n, normalize(toEye)), 0.0), 3.0) * 0.18;
    vShade += vec3(rim) * (1.0 - fogAt(world.xyz));
    vAlpha = aColour.a * uFade;
    gl_Position = uViewProj * world;
}
)";

// The sun's view of a model, for the shadow map.
const char* kDepthVertex = R"(
void main() {
    gl_Position = uViewProj * (placing() * vec4(aPosition, 1.0));
}
)";

// Depth is written without any help from the fragment stage, so there is no colour to work out.
const char* kDepthFragment = R"(
void main() {}
)";

// One vertex as it lies in the buffer. upload() describes it to GL by offsetof and sizeof, so a
// changed field needs its attribute call changed too.
struct PackedVertex {
    float position[3];
    float normal[3];
    std::uint8_t colour[4];
    std::uint8_t joints[4];
    float weights[4];
};
// 12 + 12 + 4 + 4 + 16 bytes.
static_assert(sizeof(PackedVertex) == 48, "the vertex layout has no padding");

// Adding 0.5 rounds to the nearest step instead of cutting off: 0.5 gives 127.5 + 0.5 = 128, and
// 1.0 gives 255.5, cut to 255. The clamp comes first because a float outside the byte's range has
// no defined conversion.
std::uint8_t unit8(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

constexpr GLuint kFirstPlacementAttribute = 5;

// Points the bound vertex array's placement attributes at the placement buffer from `first` on.
void pointPlacements(GLuint buffer, int first) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(engine::Mat4);
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(kFirstPlacementAttribute + i, 4, GL_FLOAT, GL_FALSE, sizeof(engine::Mat4),
                              reinterpret_cast<const void*>(base + i * sizeof(glm::vec4)));
}

} // namespace

// ---- uploading -----------------------------------------------------------------------------------

ModelRenderer::~ModelRenderer() {
    for (auto& [asset, gpu] : uploaded_)
        for (auto& p : gpu.parts) {
            glDeleteVertexArrays(1, &p.vao);
            glDeleteBuffers(1, &p.vbo);
            glDeleteBuffers(1, &p.ebo);
        }
    for (const auto* lits : {&shadowed_, &sunOnly_})
        for (const Lit& lit : *lits)
            if (lit.program.program) glDeleteProgram(lit.program.program);
    for (const Program& depth : depth_)
        if (depth.program) glDeleteProgram(depth.program);
    if (placementBuffer_) glDeleteBuffers(1, &placementBuffer_);
}

bool ModelRenderer::Program::locate() {
    viewProj = glGetUniformLocation(program, "uViewProj");
    model = glGetUniformLocation(program, "uModel");
    bones = glGetUniformLocation(program, "uBones");
    fade = glGetUniformLocation(program, "uFade");
    return program != 0;
}

bool ModelRenderer::build(Lit& lit, bool shadowed, bool skinned, std::string& error) {
    const std::string vertex = std::string(skinned ? "#define SKINNED\n" : "") + kAttributes + kSkinning +
                               kLightingVertexGlsl + kVertex;
    const std::string fragment = litFragment(shadowed);
    lit.program.program = buildProgram(vertex.c_str(), fragment.c_str(), error);
    if (!lit.program.locate()) return false;
    lit.lighting.locate(lit.program.program);
    return true;
}

bool ModelRenderer::init(std::string& error) {
    glGenBuffers(1, &placementBuffer_);
    for (const bool skinned : {false, true}) {
        const std::size_t k = skinned ? 1 : 0;
        if (!build(shadowed_[k], true, skinned, error) || !build(sunOnly_[k], false, skinned, error))
            return false;
        const std::string depthVertex =
            std::string(skinned ? "#define SKINNED\n" : "") + kAttributes + kSkinning + kDepthVertex;
        depth_[k].program = buildProgram(depthVertex.c_str(), kDepthFragment, error);
        if (!depth_[k].locate()) return false;
    }
    return true;
}

const ModelRenderer::Gpu& ModelRenderer::upload(const engine::ModelAsset& asset, GlState& gl) {
    if (auto it = uploaded_.find(&asset); it != uploaded_.end()) return it->second;
    Gpu gpu;
    std::vector<PackedVertex> packed;
    std::vector<std::uint16_t> indices;
    for (const engine::ModelPrimitive& p : asset.primitives) {
        packed.clear();
        for (const engine::ModelVertex& v : p.vertices) {
            PackedVertex out{};
            for (int i = 0; i < 3; ++i) {
                out.position[i] = v.position[i];
                out.normal[i] = v.normal[i];
            }
            for (int i = 0; i < 4; ++i) {
                out.colour[i] = unit8(v.colour[i]);
                out.joints[i] = v.joints[i];
                out.weights[i] = v.weights[i];
            }
            packed.push_back(out);
        }
        // Fewer than 65536 vertices a model. A triangle with two corners that are one point on one
        // bone stays a line in every pose: it is left out rather than set up for no pixel.
        indices.clear();
        for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
            const engine::ModelVertex* c[3] = {&p.vertices[p.indices[t]], &p.vertices[p.indices[t + 1]],
                                               &p.vertices[p.indices[t + 2]]};
            const auto same = [](const engine::ModelVertex& a, const engine::ModelVertex& b) {
                return a.position == b.position && a.joints == b.joints && a.weights == b.weights;
            };
            if (same(*c[0], *c[1]) || same(*c[1], *c[2]) || same(*c[2], *c[0])) continue;
            for (int k = 0; k < 3; ++k) indices.push_back(static_cast<std::uint16_t>(p.indices[t + k]));
        }
        Gpu::Part part;
        part.blend = p.blend;
        part.indexCount = static_cast<GLsizei>(indices.size());
        glGenVertexArrays(1, &part.vao);
        glGenBuffers(1, &part.vbo);
        glGenBuffers(1, &part.ebo);
        gl.vertexArray(part.vao);
        glBindBuffer(GL_ARRAY_BUFFER, part.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(PackedVertex)),
                     packed.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(PackedVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(PackedVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(PackedVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(PackedVertex, colour)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(PackedVertex, joints)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(PackedVertex, weights)));
        if (asset.joints.empty())
            for (GLuint i = 0; i < 4; ++i) {
                glEnableVertexAttribArray(kFirstPlacementAttribute + i);
                glVertexAttribDivisor(kFirstPlacementAttribute + i, 1);
            }
        gl.vertexArray(0);
        gpu.parts.push_back(part);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return uploaded_.emplace(&asset, std::move(gpu)).first->second;
}

// ---- the frame's list ----------------------------------------------------------------------------

void ModelRenderer::begin() {
    // Items refer to their matrices by position in bones_, so the two lists are emptied together.
    // Uploaded assets stay.
    items_.clear();
    bones_.clear();
    draws_ = 0;
}

void ModelRenderer::add(const engine::SceneObject& object, const engine::Model& model, float distance,
                        bool inMap, bool casts, GlState& gl) {
    const engine::ModelAsset* whole = model.asset->whole(); // decoded at its first draw
    if (!whole) return;                                     // damaged meshes: logged, drawn as nothing
    const engine::ModelAsset& asset = *whole;
    if (!uploaded_.count(&asset)) keep_.push_back(model.asset);
    Item item{&upload(asset, gl),
              object.localToWorld(),
              -1,
              0,
              distance,
              inMap,
              casts,
              false,
              std::clamp(object.fade(), 0.0f, 1.0f),
              -1};
    item.mirrored = glm::determinant(glm::mat3(item.place)) < 0.0f;
    if (!asset.joints.empty()) {
        // The frame's one pose of the figure, which its bone attachments took already.
        const std::vector<engine::Mat4>& pose = model.pose();
        item.firstBone = static_cast<int>(bones_.size());
        item.boneCount = static_cast<int>(std::min<std::size_t>(pose.size(), kPalette));
        bones_.insert(bones_.end(), pose.begin(), pose.begin() + item.boneCount);
    }
    items_.push_back(item);
}

void ModelRenderer::group(const std::vector<const Item*>& order, bool byMap, std::vector<Run>& runs) {
    const auto runOf = [&](const Item& item) {
        std::size_t r = 0;
        while (r < runs.size() && !(runs[r].gpu == item.gpu && runs[r].mirrored == item.mirrored &&
                                    (!byMap || runs[r].inMap == item.inMap)))
            ++r;
        return r;
    };
    runs.clear();
    for (const Item* item : order) {
        const std::size_t r = runOf(*item);
        if (r == runs.size()) runs.push_back(Run{item->gpu, item->mirrored, item->inMap, 0, 0});
        ++runs[r].count;
    }
    // Each run's placements in a row, in the order of `order`.
    int next = static_cast<int>(placements_.size());
    for (Run& run : runs) {
        run.first = next;
        next += run.count;
        run.count = 0;
    }
    placements_.resize(static_cast<std::size_t>(next));
    for (const Item* item : order) {
        Run& run = runs[runOf(*item)];
        placements_[static_cast<std::size_t>(run.first + run.count++)] = item->place;
    }
}

void ModelRenderer::arrange() {
    placements_.clear();
    // Near ones first, so that the depth test spares the pixels behind them.
    std::sort(items_.begin(), items_.end(),
              [](const Item& a, const Item& b) { return a.distance < b.distance; });
    order_.clear();
    for (const Item& item : items_)
        if (!item.skinned() && item.casts) order_.push_back(&item);
    group(order_, false, depthRuns_);
    order_.clear();
    for (const Item& item : items_)
        if (!item.skinned() && !item.faded()) order_.push_back(&item);
    group(order_, true, opaqueRuns_);
    for (Item& item : items_)
        if (!item.skinned() && item.blended()) {
            item.placement = static_cast<int>(placements_.size());
            placements_.push_back(item.place);
        }
    if (placements_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, placementBuffer_);
    if (placements_.size() > placementCapacity_) {
        placementCapacity_ = std::max<std::size_t>(placements_.size() * 2, 64);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(placementCapacity_ * sizeof(engine::Mat4)),
                     nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(placements_.size() * sizeof(engine::Mat4)),
                    placements_.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// ---- drawing -------------------------------------------------------------------------------------

void ModelRenderer::setUp(const Lit& lit, const engine::Mat4& viewProj, const SceneLight& light,
                          GlState& gl) {
    gl.program(lit.program.program);
    glUniformMatrix4fv(lit.program.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1f(lit.program.fade, 1.0f);
    lit.lighting.apply(light.daylight, light.shadows, light.camera, light.shadowUnit, gl);
}

void ModelRenderer::drawDepth(const engine::Mat4& lightViewProj, GlState& gl) {
    if (items_.empty()) return;
    // Only what may shade something in view goes into the map. The sun sees a closed solid's near
    // side first, so its far side adds nothing to the map.
    gl.program(depth_[0].program);
    glUniformMatrix4fv(depth_[0].viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    for (const Run& run : depthRuns_) drawRun(run, kOpaqueParts, GL_FRONT, gl);
    gl.program(depth_[1].program);
    glUniformMatrix4fv(depth_[1].viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    for (const Item& item : items_)
        if (item.casts && item.skinned()) draw(depth_[1], item, kOpaqueParts, GL_FRONT, gl);
}

void ModelRenderer::draw(const Program& with, const Item& item, Parts parts, GLenum cull, GlState& gl) {
    glUniformMatrix4fv(with.model, 1, GL_FALSE, glm::value_ptr(item.place));
    // The model files wind a triangle's corners counter-clockwise round its outward normal in their
    // right-handed frame; in the left-handed world they turn clockwise on screen, unless a mirroring
    // placement turns them round again.
    gl.cull(cull, item.mirrored ? GL_CCW : GL_CW);
    glUniform1f(with.fade, item.fade);
    glUniformMatrix4fv(with.bones, item.boneCount, GL_FALSE,
                       glm::value_ptr(bones_[static_cast<std::size_t>(item.firstBone)]));
    for (const Gpu::Part& part : item.gpu->parts) {
        if (parts != kEveryPart && part.blend != (parts == kSeeThroughParts)) continue;
        gl.vertexArray(part.vao);
        glDrawElements(GL_TRIANGLES, part.indexCount, GL_UNSIGNED_SHORT, nullptr);
        gl.drew(part.indexCount / 3);
        ++draws_;
    }
}

void ModelRenderer::drawRun(const Run& run, Parts parts, GLenum cull, GlState& gl) {
    gl.cull(cull, run.mirrored ? GL_CCW : GL_CW); // as in draw()
    for (const Gpu::Part& part : run.gpu->parts) {
        if (parts != kEveryPart && part.blend != (parts == kSeeThroughParts)) continue;
        gl.vertexArray(part.vao);
        pointPlacements(placementBuffer_, run.first);
        glDrawElementsInstanced(GL_TRIANGLES, part.indexCount, GL_UNSIGNED_SHORT, nullptr, run.count);
        gl.drew(static_cast<long long>(part.indexCount / 3) * run.count);
        ++draws_;
    }
}

void ModelRenderer::drawOpaque(const engine::Mat4& viewProj, const SceneLight& light, GlState& gl) {
    if (items_.empty()) return;
    // The parts are closed solids, so their far sides are never seen.
    for (const bool inMap : {true, false}) {
        setUp((inMap ? shadowed_ : sunOnly_)[0], viewProj, light, gl);
        for (const Run& run : opaqueRuns_)
            if (run.inMap == inMap) drawRun(run, kOpaqueParts, GL_BACK, gl);
        const Lit& skinned = (inMap ? shadowed_ : sunOnly_)[1];
        setUp(skinned, viewProj, light, gl);
        for (const Item& item : items_)
            if (item.inMap == inMap && item.skinned() && !item.faded())
                draw(skinned.program, item, kOpaqueParts, GL_BACK, gl);
    }
}

void ModelRenderer::drawBlended(const engine::Mat4& viewProj, const SceneLight& light, GlState& gl) {
    blended_.clear();
    for (const Item& item : items_)
        if (item.blended()) blended_.push_back(&item);
    if (blended_.empty()) return;
    std::sort(blended_.begin(), blended_.end(),
              [](const Item* a, const Item* b) { return a->distance > b->distance; });
    // Glass and water go without shadows, like the see-through shapes. Farthest first, whether
    // rigid or skinned: both programs are set up, and each model takes its own.
    for (const Lit& lit : sunOnly_) setUp(lit, viewProj, light, gl);
    for (const Item* item : blended_) {
        const Program& with = sunOnly_[item->skinned() ? 1 : 0].program;
        gl.program(with.program);
        const Parts parts = item->faded() ? kEveryPart : kSeeThroughParts;
        const auto drawIt = [&] {
            if (item->skinned()) return draw(with, *item, parts, 0, gl);
            glUniform1f(with.fade, item->fade);
            drawRun(Run{item->gpu, item->mirrored, item->inMap, item->placement, 1}, parts, 0, gl);
        };
        if (item->faded()) {
            // Its nearest surface first, so that the faded figure shows as one ghost rather than
            // its far arm through its chest.
            gl.colourWrite(false);
            gl.depthWrite(true);
            drawIt();
            gl.colourWrite(true);
            gl.depthWrite(false);
        }
        drawIt();
    }
}

} // namespace player
