#pragma once
// NavAgent: walks its object over the navigation mesh towards a destination every frame. The
// destination is taken to its nearest point of the mesh within `searchExtents` (none: the agent stops
// and says so once); the agent stands at the mesh's height, speeds up by `acceleration` to `speed`,
// turns at `angularSpeed`, brakes so as to stop when the path left is `stoppingDistance`, and never
// leaves the mesh: each step is a move along its surface, sliding along the walls. It does not walk
// into a moving body (the player, a car): it waits, and steps aside from one that comes too close. It
// plans a path, round the people who stand in the way, when the destination moves by more than
// `replanDistance`, the last corner following it between plans. It is a moving body for trigger
// contacts, and sets its speed as the float "Speed" of the animator on its object or below it.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/motion/nav_query.h"
#include "engine/physics/collider.h"

namespace engine {

template <class T> class Binder;
class Animator;

class NavAgent : public Script, public MovingBody {
public:
    ~NavAgent() override;

    float speed = 3.5f;                   // units per second
    float acceleration = 8.0f;            // units per second squared, speeding up and braking
    float stoppingDistance = 0.0f;        // along the path
    float angularSpeed = 120.0f;          // degrees per second
    float replanDistance = 0.25f;         // a destination moved less than this keeps the path
    float radius = 0.3f;                  // what it keeps clear of solids by, at its chest
    Vec3 searchExtents{2.0f, 4.0f, 2.0f}; // half-size of the box a destination is looked for in

    void setDestination(const Vec3& destination);
    // The destination as it was given, and the point of the mesh the agent heads for.
    const Vec3& destination() const { return destination_; }
    const Vec3& target() const { return target_.position; }
    bool hasPath() const { return hasPath_; }
    // The length of the path still to go (0 with no path).
    float remainingDistance() const;
    // Stops moving and forgets the path; setDestination starts again.
    void resetPath();
    const std::vector<Vec3>& path() const { return path_; }
    float currentSpeed() const { return currentSpeed_; }
    // Whether it stands on the navigation mesh (false before its first frame, or off every mesh).
    bool onMesh() const { return at_.poly >= 0; }

    void onUpdate() override;

    static void bind(Binder<NavAgent>& b);

protected:
    void onAttach() override;

private:
    void plan();
    bool place();
    void stop();
    Vec3 stepTowards(const Vec3& from, const Vec3& to, float distance);
    void move();
    bool giveWay(float dt);
    World* world_ = nullptr;
    Ref<Animator> animator_; // on the agent's object or below it, found once
    Vec3 destination_{0.0f};
    NavPoint target_;    // the destination on the mesh
    NavPoint at_;        // where the agent stands on the mesh
    Vec3 planned_{0.0f}; // the target the path was planned for
    bool hasPath_ = false;
    bool wantsPlan_ = false;
    bool saidOffMesh_ = false; // the log line for a destination off the mesh, once until one is on it
    std::vector<Vec3> path_;   // corners, the first where the agent stood, the last the target
    std::size_t next_ = 0;
    std::vector<Collider*> hits_; // what the last step's sweep met
    float currentSpeed_ = 0.0f;
};

} // namespace engine
