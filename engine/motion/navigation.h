#pragma once
// The navigation mesh of the loaded scene, built from its walkable surfaces when it loads.
namespace engine {

class World;
class Scene;

class Navigation {
public:
    explicit Navigation(World& world) : world_(world) {}
    void build(Scene& scene);

private:
    World& world_;
};

} // namespace engine
