#pragma once
// The pilot: walks the player body (or drives the car) through its live touch joystick, along the
// navigation mesh, until one of its colliders touches a target's trigger volume; and teleports it.
// It steers only by setting the joystick that the controller reads, so it walks exactly as a player
// would: a hidden panel, a wall or a missing path stop it like they would stop a thumb.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/runner/drive.h"
#include "app/runner/scenario.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class SceneObject;
class Collider;
class ThirdPersonController;
class VehicleController;
class FollowCamera;
} // namespace engine

namespace game::runner {

class Runner;

class Pilot {
public:
    Pilot(Runner& runner, double timeoutSeconds) : runner_(runner), timeout_(timeoutSeconds) {}

    // Ends when the body touches the target's trigger and a physics step has seen it there (or, when
    // given, as soon as `until` says so);
    // throws Stop (exit 3) when it has not after the timeout, or when there is nothing to walk to.
    Drive walkTo(const Target& target, bool drive, const std::string& where,
                 const std::function<bool()>& until = {});
    void teleport(const Target& target, const std::string& where);

    // The body that walks (the one the follow camera follows, else the active third-person
    // controller, the one tagged "Player" first) and
    // the car (a driving vehicle first, then any active one); none when there is none.
    engine::ThirdPersonController* walker() const;
    engine::VehicleController* vehicle() const;
    // The trigger volumes an object offers: its own, or else those below it.
    static std::vector<engine::Collider*> triggersOf(engine::SceneObject& object);
    // Whether a collider of the body touches one of the triggers now.
    static bool touching(engine::SceneObject& body, const std::vector<engine::Collider*>& triggers);

private:
    engine::SceneObject* targetObject(const Target& target, const std::string& where) const;

    // The scripts walker() and vehicle() choose from, in script order; looked for again only once
    // a script has been added since (one destroyed since reads as none).
    struct Candidates {
        std::uint64_t scriptsAdded = ~std::uint64_t{0};
        std::vector<engine::Ref<engine::FollowCamera>> cameras;
        std::vector<engine::Ref<engine::ThirdPersonController>> walkers;
        std::vector<engine::Ref<engine::VehicleController>> vehicles;
    };
    const Candidates& candidates() const;

    Runner& runner_;
    double timeout_;
    mutable Candidates candidates_;
    // The task trigger last found: the first live one stays the first until it is destroyed.
    mutable engine::Ref<engine::Component> taskTrigger_;
};

} // namespace game::runner
