// The 3D view. Sections: shaders, set-up, the frame (gather, sort, draw).
#include "app/desktop/render/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/render/meshes.h"
#include "app/desktop/render/shader.h"
#include "app/desktop/scene_walk.h"

namespace desktop {
namespace {

// ---- shaders -------------------------------------------------------------------------------------

const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aStretchSign;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform vec3 uScale;
uniform float uStretch;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec3 p = aPosition * uScale + vec3(0.0, aStretchSign * uStretch, 0.0);
    vec4 world = uModel * vec4(p, 1.0);
    vWorld = world.xyz;
    vNormal = uNormal * aNormal;
    gl_Position = uViewProj * world;
}
)";

// The normal is turned towards the eye before lighting, so the underside of a plane is lit as a
// surface facing down. The light factor runs from 0.30, facing straight down and away from the
// sun, to at most 1.10. With the density of 0.004 set in render(), fog is about 0.33 at a distance
// of 100 and reaches its cap of 0.6 near 229, so far shapes never vanish into it.
const char* kFragment = R"(
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColour;
uniform vec3 uCamera;
uniform vec3 uLight;  // towards the sun
uniform vec4 uFog;    // colour, density
out vec4 fragColour;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uCamera - vWorld;
    if (dot(n, toEye) < 0.0) n = -n;  // planes are seen from both sides
    float sun = max(dot(n, uLight), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = uColour.rgb * (0.30 + 0.20 * sky + 0.60 * sun);
    float fog = 1.0 - exp(-uFog.w * length(toEye));
    fragColour = vec4(mix(lit, uFog.rgb, clamp(fog, 0.0, 0.6)), uColour.a);
}
)";

// Both the background and the fog colour, so distant shapes fade towards what is behind them.
constexpr float kSky[3] = {0.62f, 0.78f, 0.92f};
constexpr float kNoCamera[3] = {0.10f, 0.11f, 0.14f};

// The enumerator's value is the slot in meshes_, which has four; a further kind needs a larger
// array and a place in the loop in init().
std::size_t kindIndex(engine::ShapeKind kind) {
    return static_cast<std::size_t>(kind);
}

} // namespace

// ---- set-up --------------------------------------------------------------------------------------

SceneRenderer::~SceneRenderer() {
    // A handle of 0 was never made, as after an init() that failed early. The deletes need the GL
    // context to be still current, so the renderer must go before its window.
    for (auto& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ebo) glDeleteBuffers(1, &m.ebo);
    }
    if (program_) glDeleteProgram(program_);
}

bool SceneRenderer::init(std::string& error) {
    program_ = buildProgram(kVertex, kFragment, error);
    if (!program_) return false;
    // A uniform the linker dropped as unused gives -1, and the glUniform calls quietly ignore that
    // location.
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    uModel_ = glGetUniformLocation(program_, "uModel");
    uNormal_ = glGetUniformLocation(program_, "uNormal");
    uScale_ = glGetUniformLocation(program_, "uScale");
    uStretch_ = glGetUniformLocation(program_, "uStretch");
    uColour_ = glGetUniformLocation(program_, "uColour");
    uCamera_ = glGetUniformLocation(program_, "uCamera");
    uLight_ = glGetUniformLocation(program_, "uLight");
    uFog_ = glGetUniformLocation(program_, "uFog");

    for (auto kind : {engine::ShapeKind::Box, engine::ShapeKind::Sphere, engine::ShapeKind::Capsule,
                      engine::ShapeKind::Plane}) {
        const MeshData data = makeMesh(kind);
        Mesh& m = meshes_[kindIndex(kind)];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ebo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)),
                     data.vertices.data(), GL_STATIC_DRAW);
        // The vertex array records this binding, so it must be made while m.vao is bound;
        // drawList() then binds the vertex array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        // Each vertex starts with the position at float 0, the normal at 3 and the stretch sign at
        // 6; the locations 0, 1 and 2 match the layout lines in kVertex.
        const GLsizei stride = MeshData::kFloatsPerVertex * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(6 * sizeof(float)));
        glBindVertexArray(0);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
    }
    // GL keeps an error flagged until it is read, so one check here covers all the uploads above.
    if (glGetError() != GL_NO_ERROR) {
        error = "the renderer's buffers could not be made";
        return false;
    }
    return true;
}

// ---- the frame -----------------------------------------------------------------------------------

void SceneRenderer::render(engine::World& world, const CameraView* camera, int width, int height) {
    glViewport(0, 0, width, height);
    const float* clear = camera ? kSky : kNoCamera;
    glClearColor(clear[0], clear[1], clear[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Reset before the early return, so a frame that was only cleared reports no draws.
    lastDrawCount_ = 0;
    // The size test also keeps the aspect ratio below from dividing by a height of zero.
    if (!camera || width <= 0 || height <= 0) return;

    opaque_.clear();
    seeThrough_.clear();
    walkActive(world, [&](engine::SceneObject& o) {
        const auto* shape = o.get<engine::Shape>();
        if (!shape || !shape->enabled() || shape->colour.a <= 0.0f) return;
        const engine::Mat4 model = o.localToWorld();
        // The fourth column of the matrix is the object's origin in the world, so the distance is
        // to that point and not to the nearest surface.
        const float distance = glm::length(engine::Vec3(model[3]) - camera->position);
        (shape->colour.a < 1.0f ? seeThrough_ : opaque_).push_back({shape, model, distance});
    });
    // Blending mixes each shape with what is already there, so the farther one has to be drawn
    // first. The opaque list needs no order, since the depth test settles it.
    std::sort(seeThrough_.begin(), seeThrough_.end(),
              [](const Draw& a, const Draw& b) { return a.distance > b.distance; });

    const engine::Mat4 viewProj =
        projectionMatrix(*camera, static_cast<float>(width) / static_cast<float>(height)) *
        viewMatrix(*camera);
    const engine::Vec3 light = glm::normalize(engine::Vec3{0.35f, 1.0f, -0.45f});

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both faces are drawn, which the fragment shader relies on when it turns normals towards the
    // eye.
    glDisable(GL_CULL_FACE);
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(uCamera_, 1, glm::value_ptr(camera->position));
    glUniform3fv(uLight_, 1, glm::value_ptr(light));
    glUniform4f(uFog_, kSky[0], kSky[1], kSky[2], 0.004f);

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    drawList(opaque_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through shapes are still tested against the opaque depth, so walls hide them, but they
    // write none and so do not cut one another out.
    glDepthMask(GL_FALSE);
    drawList(seeThrough_);
    // glClear leaves the depth buffer alone while the mask is off, so it must be on again before
    // the next frame starts.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
    lastDrawCount_ = static_cast<int>(opaque_.size() + seeThrough_.size());
}

void SceneRenderer::drawList(const std::vector<Draw>& list) {
    // The starting kind means nothing until any is set, which forces a bind for the first shape;
    // after that the vertex array changes only when the kind does.
    engine::ShapeKind bound = engine::ShapeKind::Box;
    bool any = false;
    for (const Draw& d : list) {
        const engine::Shape& shape = *d.shape;
        if (!any || shape.kind != bound) {
            glBindVertexArray(meshes_[kindIndex(shape.kind)].vao);
            bound = shape.kind;
            any = true;
        }
        // The vertex shader multiplies the unit mesh by scale and then shifts each vertex along y
        // by its sign times stretch: with a stretch of 0.5, sign 1 goes up by 0.5 and sign -1 down
        // by 0.5. The shift bends no surface, so the normal matrix below leaves it out.
        const ShapeScale s = shapeScale(shape.kind, shape.size);
        // Normals go through the inverse transpose of model * scale; a flat axis (a plane's height,
        // an object scaled to nothing) keeps its normals as they are instead of dividing by zero.
        glm::mat3 linear = glm::mat3(d.model);
        if (std::abs(glm::determinant(linear)) > 1e-12f) linear = glm::transpose(glm::inverse(linear));
        glm::vec3 inverseScale;
        for (int i = 0; i < 3; ++i)
            inverseScale[i] = std::abs(s.scale[i]) > 1e-6f ? 1.0f / s.scale[i] : 1.0f;
        // The mesh is scaled before the model matrix applies, so the inverse scale stands on the
        // right. A scale of 2 along x gives 0.5 here; the fragment shader normalises, so only the
        // direction counts.
        const glm::mat3 normal = linear * glm::mat3(glm::scale(glm::mat4(1.0f), inverseScale));
        glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(d.model));
        glUniformMatrix3fv(uNormal_, 1, GL_FALSE, glm::value_ptr(normal));
        glUniform3fv(uScale_, 1, glm::value_ptr(s.scale));
        glUniform1f(uStretch_, s.stretch);
        glUniform4fv(uColour_, 1, glm::value_ptr(shape.colour));
        // The index type must match the 16-bit indices uploaded in init(); the null pointer is
        // offset 0 in the vertex array's own index buffer.
        glDrawElements(GL_TRIANGLES, meshes_[kindIndex(shape.kind)].indexCount, GL_UNSIGNED_SHORT, nullptr);
    }
}

} // namespace desktop
