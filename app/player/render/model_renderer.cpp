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

// Where a vertex of the model's pose is: its joints' matrices mixed by its weights, or where it was
// modelled for a rigid model. Shared by the lit and the depth stages, after their attributes. Rigid
// and skinned models have programs of their own (SKINNED is defined in front of the skinned ones): a
// software renderer works out both sides of a branch for every vertex.
const char* kSkinning = R"(
uniform mat4 uViewProj;
uniform mat4 uModel;
#ifdef SKINNED
uniform mat4 uBones[48];
mat4 skinning() {
    return aWeights.x * uBones[int(aJoints.x)] + aWeights.y * uBones[int(aJoints.y)] +
           aWeights.z * uBones[int(aJoints.z)] + aWeights.w * uBones[int(aJoints.w)];
}
#else
mat4 skinning() { return mat4(1.0); }
#endif
)";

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
    mat4 place = uModel * skinning();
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
    gl_Position = uViewProj * (uModel * skinning() * vec4(aPosition, 1.0));
}
)";

const char* kDepthFragment = R"(
void main() {}
)";

struct PackedVertex {
    float position[3];
    float normal[3];
    std::uint8_t colour[4];
    std::uint8_t joints[4];
    float weights[4];
};
static_assert(sizeof(PackedVertex) == 48, "the vertex layout has no padding");

std::uint8_t unit8(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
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
        gl.vertexArray(0);
        gpu.parts.push_back(part);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return uploaded_.emplace(&asset, std::move(gpu)).first->second;
}

// ---- the frame's list ----------------------------------------------------------------------------

void ModelRenderer::begin() {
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
              std::clamp(object.fade(), 0.0f, 1.0f)};
    if (!asset.joints.empty()) {
        // The frame's one pose of the figure, which its bone attachments took already.
        const std::vector<engine::Mat4>& pose = model.pose();
        item.firstBone = static_cast<int>(bones_.size());
        item.boneCount = static_cast<int>(std::min<std::size_t>(pose.size(), kPalette));
        bones_.insert(bones_.end(), pose.begin(), pose.begin() + item.boneCount);
    }
    items_.push_back(item);
}

// ---- drawing -------------------------------------------------------------------------------------

void ModelRenderer::setUp(const Lit& lit, const engine::Mat4& viewProj, const SceneLight& light,
                          GlState& gl) {
    gl.program(lit.program.program);
    glUniformMatrix4fv(lit.program.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    lit.lighting.apply(light.daylight, light.shadows, light.camera, light.shadowUnit, gl);
}

void ModelRenderer::drawDepth(const engine::Mat4& lightViewProj, GlState& gl) {
    if (items_.empty()) return;
    // Only what may shade something in view goes into the map. The sun sees a closed solid's near
    // side first, so its far side adds nothing to the map.
    for (const bool skinned : {false, true}) {
        const Program& depth = depth_[skinned ? 1 : 0];
        gl.program(depth.program);
        glUniformMatrix4fv(depth.viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
        for (const Item& item : items_)
            if (item.casts && item.skinned() == skinned) draw(depth, item, kOpaqueParts, GL_FRONT, gl);
    }
}

void ModelRenderer::draw(const Program& with, const Item& item, Parts parts, GLenum cull, GlState& gl) {
    glUniformMatrix4fv(with.model, 1, GL_FALSE, glm::value_ptr(item.place));
    // The model files wind a triangle's corners counter-clockwise round its outward normal in their
    // right-handed frame; in the left-handed world they turn clockwise on screen, unless a mirroring
    // placement turns them round again.
    gl.cull(cull, glm::determinant(glm::mat3(item.place)) < 0.0f ? GL_CCW : GL_CW);
    glUniform1f(with.fade, item.fade);
    if (item.skinned())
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

void ModelRenderer::drawOpaque(const engine::Mat4& viewProj, const SceneLight& light, GlState& gl) {
    if (items_.empty()) return;
    // Near ones first, so that the depth test spares the pixels behind them; the parts are closed
    // solids, so their far sides are never seen.
    std::sort(items_.begin(), items_.end(),
              [](const Item& a, const Item& b) { return a.distance < b.distance; });
    for (const bool inMap : {true, false})
        for (const bool skinned : {false, true}) {
            const Lit& lit = (inMap ? shadowed_ : sunOnly_)[skinned ? 1 : 0];
            setUp(lit, viewProj, light, gl);
            for (const Item& item : items_)
                if (item.inMap == inMap && item.skinned() == skinned && !item.faded())
                    draw(lit.program, item, kOpaqueParts, GL_BACK, gl);
        }
}

void ModelRenderer::drawBlended(const engine::Mat4& viewProj, const SceneLight& light, GlState& gl) {
    blended_.clear();
    for (const Item& item : items_)
        if (item.faded() || std::any_of(item.gpu->parts.begin(), item.gpu->parts.end(),
                                        [](const Gpu::Part& p) { return p.blend; }))
            blended_.push_back(&item);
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
        if (item->faded()) {
            // Its nearest surface first, so that the faded figure shows as one ghost rather than
            // its far arm through its chest.
            gl.colourWrite(false);
            gl.depthWrite(true);
            draw(with, *item, parts, 0, gl);
            gl.colourWrite(true);
            gl.depthWrite(false);
        }
        draw(with, *item, parts, 0, gl);
    }
}

} // namespace player
