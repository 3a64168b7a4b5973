#pragma once
// Tweening of local positions and local Euler angles.
namespace engine {

class World;

class Tweens {
public:
    explicit Tweens(World& world) : world_(world) {}
    // Advances every tween whose object is active in the hierarchy.
    void advance(float seconds);

private:
    World& world_;
};

} // namespace engine
