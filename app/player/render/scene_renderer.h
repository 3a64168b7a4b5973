#pragma once
// The 3D view: every active object with a Shape, drawn from its kind's unit mesh (one vertex buffer
// per kind, made once) as instances: each object's placement, normal matrix, colour and size go in
// one instance buffer per frame, and each run of one kind is one instanced draw. Shapes outside the
// view are left out. The sky first, over the whole screen; opaque models and shapes over it, nearest
// first (shapes grouped by kind); see-through ones after them, farthest first, then the
// particles (models: app/player/render/model_renderer.h). Lit by the sun, with its shadow map, the
// sky's ambient light and distance fog (lighting.h). A shape's alpha is multiplied by its
// object's fade (a wall hiding the body). Nothing is allocated per frame once the buffers have grown
// to the scene's size.
#include <array>
#include <string>
#include <vector>

#include "app/player/render/gl.h"
#include "app/player/render/gl_state.h"
#include "app/player/render/lighting.h"
#include "app/player/render/model_renderer.h"
#include "app/player/render/particle_renderer.h"
#include "app/player/render/view.h"
#include "engine/media/shape.h"

namespace engine {
class World;
}

namespace player {

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Compiles the shader and uploads the meshes; false (with the reason in `error`) when GL refuses.
    bool init(std::string& error);
    // Clears the viewport and draws the world as `camera` sees it; without a camera only clears.
    void render(engine::World& world, const CameraView* camera, int width, int height, GlState& gl);
    // Shapes drawn (in the camera's view) and draw calls made by the last render.
    int lastShapeCount() const { return lastShapes_; }
    int lastDrawCalls() const { return lastDraws_; }

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
    };
    // What one instance carries, in the instance buffer's layout.
    struct Instance {
        float model[16];
        float normal[9];
        float colour[4];
        float scale[4]; // x, y, z, capsule stretch
    };
    struct Item {
        int mesh;       // index into meshes_
        float distance; // from the camera, for the see-through pass
        bool mirrored;  // placed by a matrix that mirrors (turns the winding round)
        Instance instance;
        bool underFloor = false; // a grid plane below the floor that hides the foot of the view
    };
    void clearScreen(const engine::Vec3& colour, int width, int height, GlState& gl);
    // Finds the opaque floor that hides the most rows at the foot of the view from what lies below
    // it, and marks the grid planes below it, which are drawn without those rows.
    void hideUnderFloor(const engine::Mat4& viewProj, const engine::Vec3& eye, float nearClip, int width,
                        int height);
    enum Meshes { kAllShapes, kBoxes, kOtherShapes };
    // Draws `items` (of the meshes `which`), which sit in the instance buffer from instance `offset` on;
    // `cull` (GL_BACK, GL_FRONT or 0 for none) is the side of the closed meshes left out.
    void drawItems(const std::vector<Item>& items, std::size_t offset, GlState& gl, Meshes which = kAllShapes,
                   GLenum cull = 0);

    // The shapes' program, with or without the sun's shadow map.
    struct LitProgram {
        GLuint program = 0;
        GLint viewProj = -1, eye = -1, sunSide = -1;
        LightingUniforms lighting;
    };
    bool build(LitProgram& lit, bool shadowed, std::string& error);
    void use(const LitProgram& lit, const engine::Mat4& viewProj, const engine::Vec3& camera,
             GlState& gl) const;

    LitProgram shadowed_, sunOnly_;
    GLuint depthProgram_ = 0;
    GLint uDepthViewProj_ = -1;
    Daylight light_;
    ShadowMap shadows_;
    SkyRenderer sky_;
    ParticleRenderer particles_;
    // The four kinds, then coarse spheres, capsules and planes.
    std::array<Mesh, 7> meshes_{};
    GLuint instances_ = 0;
    std::size_t instanceCapacity_ = 0;
    std::vector<Item> opaque_;
    std::vector<Item> opaqueOutsideMap_; // no shadow can fall on these
    std::vector<Item> seeThrough_;
    std::vector<Item> casters_; // what casts a shadow inside the sun's view
    std::vector<Instance> upload_;
    ModelRenderer models_;
    int hiddenRows_ = 0; // at the foot of the view, for the grid planes under the floor
    int width_ = 0, height_ = 0;
    int lastShapes_ = 0;
    int lastDraws_ = 0;
};

} // namespace player
