#pragma once
// The 3D view: every active object with a Shape, drawn from its kind's unit mesh (one vertex buffer
// per kind, made once) with one draw per object, lit by one sun and a sky/ground ambient, opaque
// shapes first and see-through ones after them, farthest first. Nothing is allocated per frame once
// the draw list has grown to the scene's size.
#include <array>
#include <vector>

#include "app/desktop/render/gl.h"
#include "app/desktop/render/view.h"
#include "engine/media/shape.h"

namespace engine {
class World;
}

namespace desktop {

class SceneRenderer {
  public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Compiles the shader and uploads the meshes; false (with the reason in `error`) when GL refuses.
    bool init(std::string& error);
    // Clears the viewport and draws the world as `camera` sees it; without a camera only clears.
    void render(engine::World& world, const CameraView* camera, int width, int height);
    int lastDrawCount() const { return lastDrawCount_; }

  private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
    };
    struct Draw {
        const engine::Shape* shape;
        engine::Mat4 model;
        float distance; // from the camera, for the see-through pass
    };
    void drawList(const std::vector<Draw>& list);

    GLuint program_ = 0;
    GLint uViewProj_ = -1, uModel_ = -1, uNormal_ = -1, uScale_ = -1, uStretch_ = -1, uColour_ = -1,
          uCamera_ = -1, uLight_ = -1, uFog_ = -1;
    std::array<Mesh, 4> meshes_{};
    std::vector<Draw> opaque_;
    std::vector<Draw> seeThrough_;
    int lastDrawCount_ = 0;
};

} // namespace desktop
