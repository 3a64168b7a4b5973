// The 3D view. Sections: shaders, set-up, gathering the shapes, drawing.
#include "app/player/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "app/player/render/meshes.h"
#include "app/player/render/shader.h"
#include "app/player/scene_walk.h"
#include "engine/media/model_component.h"
#include "engine/media/particles.h"
#include "engine/services/settings.h"

namespace player {
namespace {

// ---- shaders -------------------------------------------------------------------------------------

// The shapes' own part of the vertex stage: each instance's placement and size; the light comes
// from the lighting chunk (lighting.h), which goes in front.
const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aStretchSign;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColour;
layout(location = 11) in vec4 iScale;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform int uSunSide; // 1: only faces towards the sun, -1: only those away from it, 0: all
out float vAlpha;
void main() {
    vec3 p = aPosition * iScale.xyz + vec3(0.0, aStretchSign * iScale.w, 0.0);
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(p, 1.0);
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    if (dot(n, uEye - world.xyz) < 0.0) n = -n;  // planes are seen from both sides
    litVertex(world.xyz, n, iColour.rgb);
    vAlpha = iColour.a;
    gl_Position = uViewProj * world;
    // A flat face has one normal, so all its corners agree and it goes whole, beyond the far plane.
    if (uSunSide != 0 && (dot(n, uToSun) > 0.0) != (uSunSide > 0)) gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
}
)";

// The sun's view: only where each shape is.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in float aStretchSign;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 11) in vec4 iScale;
uniform mat4 uViewProj;
void main() {
    vec3 p = aPosition * iScale.xyz + vec3(0.0, aStretchSign * iScale.w, 0.0);
    gl_Position = uViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(p, 1.0));
}
)";

const char* kDepthFragment = R"(
void main() {}
)";

// A shape this opaque (as authored) casts a shadow; the see-through upper walls and clouds do not,
// nor do planes, which lie on what they would shade.
constexpr float kCastsFrom = 0.95f;
constexpr int kShadowMapSize = 1024;
constexpr int kShadowUnit = 1;
constexpr float kNoCamera[3] = {0.10f, 0.11f, 0.14f};
constexpr GLuint kFirstInstanceAttribute = 3;

constexpr int kCoarseSphere = 4;
constexpr int kCoarseCapsule = 5;
constexpr int kCoarsePlane = 6;
// A round shape whose radius is under this part of its distance is some 60 pixels across at most.
constexpr float kCoarseBelow = 0.05f;

// `coarse`: small on screen; `unfogged`: wholly nearer than the fog.
int meshOf(engine::ShapeKind kind, bool coarse, bool unfogged) {
    if (coarse && kind == engine::ShapeKind::Sphere) return kCoarseSphere;
    if (coarse && kind == engine::ShapeKind::Capsule) return kCoarseCapsule;
    if ((coarse || unfogged) && kind == engine::ShapeKind::Plane) return kCoarsePlane;
    return static_cast<int>(kind);
}

// Where a mesh's shapes come in the opaque world. The single-quad planes (floors near the camera,
// just above the ground) go before the grids (the ground), so that the ground under a floor is
// not shaded, shadow lookup and all, before the floor covers it.
float drawOrder(int mesh) {
    return mesh == kCoarsePlane ? static_cast<float>(engine::ShapeKind::Plane) - 0.5f
                                : static_cast<float>(mesh);
}

engine::ShapeKind kindOf(int mesh) {
    switch (mesh) {
    case kCoarseSphere:
        return engine::ShapeKind::Sphere;
    case kCoarseCapsule:
        return engine::ShapeKind::Capsule;
    case kCoarsePlane:
        return engine::ShapeKind::Plane;
    default:
        return static_cast<engine::ShapeKind>(mesh);
    }
}

// A level quad (a floor): its height and its corners (x, z) in order round it.
struct LevelQuad {
    float height = 0.0f;
    glm::vec2 corners[4];
};

// The level quad a plane of unit mesh `size` placed by `model` is, if it lies level.
bool levelQuad(const engine::Mat4& model, const engine::Vec3& size, LevelQuad& out) {
    const glm::vec2 unit[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    for (int i = 0; i < 4; ++i) {
        const engine::Vec3 p{model * glm::vec4(unit[i].x * size.x, 0.0f, unit[i].y * size.z, 1.0f)};
        if (i == 0) out.height = p.y;
        if (std::abs(p.y - out.height) > 1e-4f) return false;
        out.corners[i] = {p.x, p.z};
    }
    return true;
}

// A grid plane this far below a floor lies behind it in the depth buffer wherever the floor is
// nearer than floorReach().
constexpr float kUnderFloor = 0.005f;

// How far past the near clip a floor hides what lies kUnderFloor below it: there the step between two
// depths of the 24-bit buffer is under a quarter of that.
float floorReach(float nearClip) {
    return std::sqrt(0.25f * kUnderFloor * nearClip * 16777216.0f);
}

// Whether the ray through window point `at` (pixels from the bottom left) meets `floor` inside its
// outline, by a margin, past the near clip and within `reach` of it.
bool meetsFloor(const engine::Mat4& fromClip, glm::vec2 at, int width, int height, const LevelQuad& floor,
                float reach) {
    const glm::vec2 ndc{at.x / static_cast<float>(width) * 2.0f - 1.0f,
                        at.y / static_cast<float>(height) * 2.0f - 1.0f};
    const glm::vec4 n = fromClip * glm::vec4(ndc, -1.0f, 1.0f);
    const glm::vec4 f = fromClip * glm::vec4(ndc, 1.0f, 1.0f);
    const engine::Vec3 nearPoint = engine::Vec3(n) / n.w, farPoint = engine::Vec3(f) / f.w;
    const float fall = nearPoint.y - farPoint.y;
    if (fall <= 0.0f) return false;
    const float t = (nearPoint.y - floor.height) / fall;
    // Clear of the near clip by a few centimetres.
    const engine::Vec3 hit = nearPoint + t * (farPoint - nearPoint);
    const float along = t * glm::length(farPoint - nearPoint);
    if (along < 0.05f || along > reach) return false;
    // Over half a pixel at the hit's distance (a rasterised edge may stray a fraction of one), and a
    // centimetre besides.
    const float margin = 0.01f + 0.002f * glm::length(hit - nearPoint);
    const glm::vec2 p{hit.x, hit.z};
    float turn = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = floor.corners[i], b = floor.corners[(i + 1) % 4];
        turn += a.x * b.y - a.y * b.x;
    }
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = floor.corners[i], b = floor.corners[(i + 1) % 4];
        const float length = glm::length(b - a);
        if (length < 1e-6f) return false;
        const float inside = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length;
        if ((turn > 0.0f ? inside : -inside) < margin) return false;
    }
    return true;
}

// Points the instance attributes at the instance buffer, starting at instance `first`.
void pointInstances(std::size_t first) {
    const GLsizei stride = sizeof(float) * 33;
    const std::size_t base = first * static_cast<std::size_t>(stride);
    struct Part {
        GLint size;
        std::size_t offset; // in floats
    };
    const Part parts[] = {{4, 0}, {4, 4}, {4, 8}, {4, 12}, {3, 16}, {3, 19}, {3, 22}, {4, 25}, {4, 29}};
    for (GLuint i = 0; i < 9; ++i) {
        glVertexAttribPointer(kFirstInstanceAttribute + i, parts[i].size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + parts[i].offset * sizeof(float)));
    }
}

// The six planes of the view volume (inner side positive), from the view-projection matrix.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const engine::Mat4& m) {
        const glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (auto& p : planes) p /= glm::length(glm::vec3(p));
    }
    bool touches(const engine::Vec3& centre, float radius) const {
        for (const auto& p : planes)
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
};

} // namespace

// ---- set-up --------------------------------------------------------------------------------------

SceneRenderer::~SceneRenderer() {
    for (auto& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ebo) glDeleteBuffers(1, &m.ebo);
    }
    if (instances_) glDeleteBuffers(1, &instances_);
    for (const LitProgram* lit : {&shadowed_, &sunOnly_})
        if (lit->program) glDeleteProgram(lit->program);
    if (depthProgram_) glDeleteProgram(depthProgram_);
}

bool SceneRenderer::init(std::string& error) {
    static_assert(sizeof(Instance) == sizeof(float) * 33, "the instance layout has no padding");
    if (!build(shadowed_, true, error) || !build(sunOnly_, false, error)) return false;
    if (!models_.init(error)) return false;
    depthProgram_ = buildProgram(kDepthVertex, kDepthFragment, error);
    if (!depthProgram_) return false;
    uDepthViewProj_ = glGetUniformLocation(depthProgram_, "uViewProj");
    if (!shadows_.init(kShadowMapSize)) {
        error = "the shadow map could not be made";
        return false;
    }
    if (!sky_.init(error) || !particles_.init(error)) return false;

    glGenBuffers(1, &instances_);
    for (int index = 0; index < static_cast<int>(meshes_.size()); ++index) {
        const MeshData data = makeMesh(kindOf(index), index >= kCoarseSphere);
        Mesh& m = meshes_[static_cast<std::size_t>(index)];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ebo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = MeshData::kFloatsPerVertex * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(6 * sizeof(float)));
        glBindBuffer(GL_ARRAY_BUFFER, instances_);
        for (GLuint i = 0; i < 9; ++i) {
            glEnableVertexAttribArray(kFirstInstanceAttribute + i);
            glVertexAttribDivisor(kFirstInstanceAttribute + i, 1);
        }
        pointInstances(0);
        glBindVertexArray(0);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (glGetError() != GL_NO_ERROR) {
        error = "the renderer's buffers could not be made";
        return false;
    }
    return true;
}

bool SceneRenderer::build(LitProgram& lit, bool shadowed, std::string& error) {
    const std::string vertex = std::string(kLightingVertexGlsl) + kVertex;
    const std::string fragment = litFragment(shadowed);
    lit.program = buildProgram(vertex.c_str(), fragment.c_str(), error);
    if (!lit.program) return false;
    lit.viewProj = glGetUniformLocation(lit.program, "uViewProj");
    lit.eye = glGetUniformLocation(lit.program, "uEye");
    lit.sunSide = glGetUniformLocation(lit.program, "uSunSide");
    lit.lighting.locate(lit.program);
    return true;
}

void SceneRenderer::use(const LitProgram& lit, const engine::Mat4& viewProj, const engine::Vec3& camera,
                        GlState& gl) const {
    gl.program(lit.program);
    glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(lit.eye, 1, glm::value_ptr(camera));
    glUniform1i(lit.sunSide, 0);
    lit.lighting.apply(light_, shadows_, camera, kShadowUnit, gl);
}

// ---- gathering the shapes ------------------------------------------------------------------------

void SceneRenderer::render(engine::World& world, const CameraView* camera, int width, int height,
                           GlState& gl) {
    lastShapes_ = lastDraws_ = 0;
    if (!camera || width <= 0 || height <= 0) {
        clearScreen(engine::Vec3{kNoCamera[0], kNoCamera[1], kNoCamera[2]}, width, height, gl);
        return;
    }

    const engine::Mat4 viewProj =
        engine::lensProjection(camera->lens, static_cast<float>(width) / static_cast<float>(height)) *
        viewMatrix(*camera);
    const Frustum frustum(viewProj);
    const Frustum sunFrustum(shadows_.aim(*camera, light_));
    shadows_.frameView(viewProj);
    // Low quality (slow phones) draws no shadows: nothing lies in the sun's map then.
    const bool shadowed = world.settings().shadows();
    opaque_.clear();
    opaqueOutsideMap_.clear();
    seeThrough_.clear();
    casters_.clear();
    models_.begin();
    walkActive(world, [&](engine::SceneObject& o) {
        if (const auto* m = o.get<engine::Model>();
            m && m->enabled() && m->asset && (!m->showWhile || m->showWhile->isPlaying())) {
            const engine::Mat4 place = o.localToWorld();
            const engine::ModelAsset& header = m->asset->header();
            const engine::Vec3 middle = 0.5f * (header.boundsMin + header.boundsMax);
            const engine::Vec3 centre{place * glm::vec4(middle, 1.0f)};
            const float grow =
                std::max({glm::length(engine::Vec3(place[0])), glm::length(engine::Vec3(place[1])),
                          glm::length(engine::Vec3(place[2]))});
            // Posed limbs reach a little past the bind-pose bounds.
            const float radius = 0.5f * glm::length(header.boundsMax - header.boundsMin) * grow + 0.5f;
            if (frustum.touches(centre, radius))
                models_.add(o, *m, glm::length(centre - camera->position),
                            shadowed && sunFrustum.touches(centre, radius),
                            shadowed && shadows_.castsIntoView(centre, radius), gl);
        }
        const auto* shape = o.get<engine::Shape>();
        if (!shape || !shape->enabled() || shape->colour.a <= 0.0f) return;
        const engine::Mat4 model = o.localToWorld();
        const ShapeScale s = shapeScale(shape->kind, shape->size);
        const engine::Vec3 centre{model[3]};
        const engine::Vec3 extent{glm::length(engine::Vec3(model[0])) * s.scale.x,
                                  glm::length(engine::Vec3(model[1])) * (s.scale.y + 2 * s.stretch),
                                  glm::length(engine::Vec3(model[2])) * s.scale.z};
        const float radius = 0.5f * glm::length(extent);
        const bool inView = frustum.touches(centre, radius);
        const bool inMap = shadowed && sunFrustum.touches(centre, radius);
        const bool casts = shape->kind != engine::ShapeKind::Plane && shape->colour.a >= kCastsFrom &&
                           inMap && shadows_.castsIntoView(centre, radius);
        if (!inView && !casts) return;

        const float distance = glm::length(centre - camera->position);
        Item item{meshOf(shape->kind, radius < kCoarseBelow * distance, distance + radius < light_.fogStart),
                  distance,
                  glm::determinant(glm::mat3(model)) < 0.0f,
                  {}};
        Instance& in = item.instance;
        std::memcpy(in.model, glm::value_ptr(model), sizeof in.model);
        // Normals go through the inverse transpose of model * scale; a flat axis (a plane's height,
        // an object scaled to nothing) keeps its normals as they are instead of dividing by zero.
        glm::mat3 linear{model};
        if (std::abs(glm::determinant(linear)) > 1e-12f) linear = glm::transpose(glm::inverse(linear));
        glm::vec3 inverseScale;
        for (int i = 0; i < 3; ++i) inverseScale[i] = std::abs(s.scale[i]) > 1e-6f ? 1.0f / s.scale[i] : 1.0f;
        const glm::mat3 normal = linear * glm::mat3(glm::scale(glm::mat4(1.0f), inverseScale));
        std::memcpy(in.normal, glm::value_ptr(normal), sizeof in.normal);
        std::memcpy(in.colour, glm::value_ptr(shape->colour), sizeof in.colour);
        // A wall that hides the body from the camera is faded by it.
        in.colour[3] *= o.fade();
        in.scale[0] = s.scale.x;
        in.scale[1] = s.scale.y;
        in.scale[2] = s.scale.z;
        in.scale[3] = s.stretch;
        if (casts) casters_.push_back(item);
        if (inView) (in.colour[3] < 1.0f ? seeThrough_ : inMap ? opaque_ : opaqueOutsideMap_).push_back(item);
    });
    models_.arrange();
    hideUnderFloor(viewProj, camera->position, camera->lens.nearClip, width, height);
    for (auto* items : {&opaque_, &opaqueOutsideMap_})
        std::sort(items->begin(), items->end(), [](const Item& a, const Item& b) {
            // Near ones first within a kind, so that the depth test spares the pixels behind them.
            if (a.mesh != b.mesh) return drawOrder(a.mesh) < drawOrder(b.mesh);
            if (a.underFloor != b.underFloor) return b.underFloor;
            return a.mirrored != b.mirrored ? b.mirrored : a.distance < b.distance;
        });
    std::sort(seeThrough_.begin(), seeThrough_.end(),
              [](const Item& a, const Item& b) { return a.distance > b.distance; });
    std::sort(casters_.begin(), casters_.end(), [](const Item& a, const Item& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : b.mirrored && !a.mirrored;
    });

    // One upload of every instance: opaque ones, see-through ones, the sun's casters.
    upload_.clear();
    for (const auto& i : opaque_) upload_.push_back(i.instance);
    for (const auto& i : opaqueOutsideMap_) upload_.push_back(i.instance);
    for (const auto& i : seeThrough_) upload_.push_back(i.instance);
    for (const auto& i : casters_) upload_.push_back(i.instance);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    if (upload_.size() > instanceCapacity_) {
        instanceCapacity_ = std::max<std::size_t>(upload_.size() * 2, 256);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    if (!upload_.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(upload_.size() * sizeof(Instance)),
                        upload_.data());

    gl.depthTest(true);
    glDepthFunc(GL_LEQUAL);
    gl.cull(0);
    gl.blend(false);
    gl.colourWrite(true);

    // The sun's shadow map first: a software renderer finishes the screen's work each time the
    // target changes, so the screen is cleared only once the map is done.
    const std::size_t opaqueCount = opaque_.size() + opaqueOutsideMap_.size();
    if (shadowed) {
        shadows_.begin(gl);
        gl.program(depthProgram_);
        glUniformMatrix4fv(uDepthViewProj_, 1, GL_FALSE, glm::value_ptr(shadows_.lightViewProj()));
        // The sun's view turns the winding round (it is right-handed): its far sides are the front ones.
        drawItems(casters_, opaqueCount + seeThrough_.size(), gl, kAllShapes, GL_FRONT);
        models_.drawDepth(shadows_.lightViewProj(), gl);
        shadows_.end(gl, width, height);
    }
    // The sky goes first, without the depth test: on a software renderer a plain fill costs less
    // than testing every pixel's depth for the few that stay empty. Where it shows only the
    // horizon's colour (most of the screen below the horizon), the clear is left.
    clearScreen(light_.horizon, width, height, gl);
    gl.depthTest(false);
    gl.depthWrite(false);
    gl.cull(0);
    sky_.draw(viewProj, camera->position, light_, gl);
    gl.depthTest(true);
    gl.depthWrite(true);

    // The world: opaque models and shapes over the sky, the see-through models and shapes, the
    // particles.
    // What lies outside the sun's map, and the see-through shapes (a shadow would hardly show on
    // glass or a faded wall), are drawn without looking the map up.
    // A box's faces away from the sun take no sunlight, so they skip the map too: the boxes go
    // twice, each time with one side of their faces.
    const SceneLight sceneLight{light_, shadows_, camera->position, kShadowUnit};
    // The boxes' faces away from the sun go before the faces that look the map up, so that the
    // depth test spares the map's lookups behind them (the ground behind a wall's shaded side).
    models_.drawOpaque(viewProj, sceneLight, gl);
    use(sunOnly_, viewProj, camera->position, gl);
    glUniform1i(sunOnly_.sunSide, -1);
    drawItems(opaque_, 0, gl, kBoxes, GL_BACK);
    glUniform1i(sunOnly_.sunSide, 0);
    use(shadowed_, viewProj, camera->position, gl);
    glUniform1i(shadowed_.sunSide, 1);
    drawItems(opaque_, 0, gl, kBoxes, GL_BACK);
    glUniform1i(shadowed_.sunSide, 0);
    drawItems(opaque_, 0, gl, kOtherShapes, GL_BACK);
    use(sunOnly_, viewProj, camera->position, gl);
    drawItems(opaqueOutsideMap_, opaque_.size(), gl, kAllShapes, GL_BACK);
    gl.depthWrite(false);
    gl.cull(0);
    gl.blend(true);
    gl.blendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    models_.drawBlended(viewProj, sceneLight, gl);
    use(sunOnly_, viewProj, camera->position, gl);
    drawItems(seeThrough_, opaqueCount, gl);
    particles_.draw(world, viewProj, *camera, light_, gl);
    gl.depthWrite(true);
    gl.blend(false);
    gl.depthTest(false);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    lastShapes_ = static_cast<int>(opaqueCount + seeThrough_.size());
}

void SceneRenderer::hideUnderFloor(const engine::Mat4& viewProj, const engine::Vec3& eye, float nearClip,
                                   int width, int height) {
    width_ = width;
    height_ = height;
    hiddenRows_ = 0;
    // The floors (single quads) go before the grid planes: the rows at the foot of the view whose
    // every pixel sees a floor nearer than anything below its level hide the ground there.
    const engine::Mat4 fromClip = glm::inverse(viewProj);
    const float reach = floorReach(nearClip);
    float floorHeight = 0.0f;
    for (const Item& item : opaque_) {
        LevelQuad floor;
        if (item.mesh != kCoarsePlane ||
            !levelQuad(glm::make_mat4(item.instance.model), glm::make_vec3(item.instance.scale), floor) ||
            eye.y < floor.height + 0.05f)
            continue;
        // A band of rows is hidden when the rays through its four outermost pixel centres are:
        // the floor's outline seen on the screen is convex.
        const auto hides = [&](int rows) {
            const float w = static_cast<float>(width) - 0.5f, top = static_cast<float>(rows) - 0.5f;
            return meetsFloor(fromClip, {0.5f, 0.5f}, width, height, floor, reach) &&
                   meetsFloor(fromClip, {w, 0.5f}, width, height, floor, reach) &&
                   meetsFloor(fromClip, {0.5f, top}, width, height, floor, reach) &&
                   meetsFloor(fromClip, {w, top}, width, height, floor, reach);
        };
        if (!hides(hiddenRows_ + 1)) continue;
        int low = hiddenRows_ + 1, high = height; // hides(low), and the most it may hide
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (hides(middle))
                low = middle;
            else
                high = middle - 1;
        }
        hiddenRows_ = low;
        floorHeight = floor.height;
    }
    // The grid planes wholly below that floor, by a margin their depths cannot meet in.
    for (Item& item : opaque_) {
        LevelQuad level;
        item.underFloor =
            hiddenRows_ > 0 && item.mesh == static_cast<int>(engine::ShapeKind::Plane) &&
            levelQuad(glm::make_mat4(item.instance.model), glm::make_vec3(item.instance.scale), level) &&
            level.height <= floorHeight - kUnderFloor;
    }
}

// ---- drawing -------------------------------------------------------------------------------------

void SceneRenderer::clearScreen(const engine::Vec3& colour, int width, int height, GlState& gl) {
    glViewport(0, 0, width, height);
    gl.depthWrite(true);
    gl.colourWrite(true);
    glClearColor(colour.r, colour.g, colour.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SceneRenderer::drawItems(const std::vector<Item>& items, std::size_t offset, GlState& gl, Meshes which,
                              GLenum cull) {
    const auto wanted = [which](int mesh) {
        const bool box = mesh == static_cast<int>(engine::ShapeKind::Box);
        return which == kAllShapes || (which == kBoxes) == box;
    };
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    std::size_t begin = 0;
    while (begin < items.size()) {
        std::size_t end = begin + 1;
        while (end < items.size() && items[end].mesh == items[begin].mesh &&
               items[end].mirrored == items[begin].mirrored &&
               items[end].underFloor == items[begin].underFloor)
            ++end;
        if (!wanted(items[begin].mesh)) {
            begin = end;
            continue;
        }
        // Planes are seen from both sides. The closed meshes turn clockwise on screen seen from
        // outside (the world is left-handed), unless a mirroring placement turns them round.
        const bool closed = kindOf(items[begin].mesh) != engine::ShapeKind::Plane;
        gl.cull(closed ? cull : 0, items[begin].mirrored ? GL_CCW : GL_CW);
        const Mesh& mesh = meshes_[static_cast<std::size_t>(items[begin].mesh)];
        gl.vertexArray(mesh.vao);
        pointInstances(offset + begin);
        // The rows that the floor hides are left out: the depth test would throw them all away.
        const bool cut = items[begin].underFloor && hiddenRows_ > 0;
        if (cut) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, hiddenRows_, width_, height_ - hiddenRows_);
        }
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(end - begin));
        if (cut) glDisable(GL_SCISSOR_TEST);
        gl.drew(static_cast<long long>(mesh.indexCount / 3) * static_cast<long long>(end - begin));
        ++lastDraws_;
        begin = end;
    }
}

} // namespace player
