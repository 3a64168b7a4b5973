#pragma once
// NavAgent: moves its object along the navigation mesh towards a destination every frame, speeding
// up by `acceleration` to `speed`, turning at `angularSpeed`, and stopping when the path left is no
// longer than `stoppingDistance`. It plans a path when the destination changes (no more often than
// the destination moves by `replanDistance`, the last corner following the destination between
// plans). It is a moving body for trigger contacts, and sets its speed as the float "Speed" of the
// animator on its object or below it.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/physics/collider.h"

namespace engine {

template <class T> class Binder;
class Animator;

class NavAgent : public Script, public MovingBody {
public:
    ~NavAgent() override;

    float speed = 3.5f;            // units per second
    float acceleration = 8.0f;     // units per second squared
    float stoppingDistance = 0.0f; // along the path
    float angularSpeed = 120.0f;   // degrees per second
    float replanDistance = 0.25f;  // a destination moved less than this keeps the path

    void setDestination(const Vec3& destination);
    const Vec3& destination() const { return destination_; }
    bool hasPath() const { return hasPath_; }
    // The length of the path still to go (0 with no path).
    float remainingDistance() const;
    // Stops moving and forgets the path; setDestination starts again.
    void resetPath();
    const std::vector<Vec3>& path() const { return path_; }
    float currentSpeed() const { return currentSpeed_; }

    void onUpdate() override;

    static void bind(Binder<NavAgent>& b);

protected:
    void onAttach() override;

private:
    void plan();
    void move();
    World* world_ = nullptr;
    Ref<Animator> animator_; // on the agent's object or below it, found once
    Vec3 destination_{0.0f};
    Vec3 planned_{0.0f}; // the destination the path was planned for
    bool hasPath_ = false;
    bool wantsPlan_ = false;
    std::vector<Vec3> path_; // corners still ahead, the last one the destination
    std::size_t next_ = 0;
    float currentSpeed_ = 0.0f;
};

} // namespace engine
