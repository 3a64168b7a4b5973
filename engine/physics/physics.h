#pragma once
// Trigger physics: the world's colliders, stepped at a fixed 0.02 s.
namespace engine {

class World;
class Scene;

class Physics {
public:
    explicit Physics(World& world) : world_(world) {}
    // One fixed step: moves nothing itself; finds trigger contacts and calls enter / stay / exit.
    void step(float seconds);

private:
    World& world_;
};

} // namespace engine
