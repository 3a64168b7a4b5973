// The pilot's steering: a path over the navigation mesh, re-planned once a second, followed corner
// by corner through the controller's joystick.
#include "app/runner/pilot.h"

#include <algorithm>
#include <cmath>

#include "app/runner/expr.h"
#include "app/runner/runner.h"
#include "app/runner/value_text.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/motion/character_controller.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/navigation.h"
#include "engine/motion/vehicle.h"
#include "engine/physics/collider.h"

namespace game::runner {

namespace {

// Brings the player's body or car to a target for the runner's steps. walkTo is a coroutine that
// picks the target, body and joystick anew on each pass, sets the stick and gives the world one
// frame, until the body overlaps one of the target's triggers, the caller's condition holds or the
// time is up. teleport sets the position in one call. Both find what to move through walker() and
// vehicle(), which share a cached list of candidates, and both report failure by throwing Stop.
constexpr double kReplanSeconds = 1.0;
// An upper bound on braking, counted in frames: at 60 frames a second it is 10 s.
constexpr int kBrakeFrames = 600;
constexpr float kStoppedSpeed = 0.3f;

// Height is ignored, so a path point at floor level can be reached by a body whose origin is
// higher up.
float groundDistance(const engine::Vec3& a, const engine::Vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Walks the object and everything below it, taking either the triggers or the solid colliders.
// Inactive ones are kept; touching() sorts them out.
void collect(engine::SceneObject& o, std::vector<engine::Collider*>& out, bool triggers) {
    for (engine::Collider* c : o.getAll<engine::Collider>())
        if (c->isTrigger == triggers) out.push_back(c);
    for (std::size_t i = 0; i < o.childCount(); ++i) collect(o.child(i), out, triggers);
}

} // namespace

// Rescans only when the world's count of added scripts has changed, which saves casting every
// script on every frame. Scripts that go away do not cause a rescan, so callers must test each
// reference for null and for being active. A later rescan replaces the lists behind the returned
// reference.
const Pilot::Candidates& Pilot::candidates() const {
    const engine::World& world = runner_.world();
    if (candidates_.scriptsAdded == world.scriptsAdded()) return candidates_;
    candidates_ = Candidates{world.scriptsAdded(), {}, {}, {}};
    for (engine::Script* s : world.scripts()) {
        if (auto* cam = dynamic_cast<engine::FollowCamera*>(s)) candidates_.cameras.emplace_back(cam);
        if (auto* c = dynamic_cast<engine::ThirdPersonController*>(s)) candidates_.walkers.emplace_back(c);
        if (auto* v = dynamic_cast<engine::VehicleController*>(s)) candidates_.vehicles.emplace_back(v);
    }
    return candidates_;
}

engine::ThirdPersonController* Pilot::walker() const {
    const Candidates& found = candidates();
    // The body the follow camera follows is the one the player walks.
    for (const auto& ref : found.cameras)
        if (engine::FollowCamera* cam = ref.get(); cam && cam->object().activeInHierarchy() && cam->target())
            if (auto* c = cam->target()->get<engine::ThirdPersonController>();
                c && c->object().activeInHierarchy())
                return c;
    // No camera leads to a body, so an active walker tagged "Player" is next, and failing that the
    // first active one.
    engine::ThirdPersonController* any = nullptr;
    for (const auto& ref : found.walkers) {
        engine::ThirdPersonController* c = ref.get();
        if (!c || !c->object().activeInHierarchy()) continue;
        if (c->object().compareTag("Player")) return c;
        if (!any) any = c;
    }
    return any;
}

engine::VehicleController* Pilot::vehicle() const {
    engine::VehicleController* any = nullptr;
    for (const auto& ref : candidates().vehicles) {
        engine::VehicleController* v = ref.get();
        if (!v || !v->object().activeInHierarchy()) continue;
        // The car being driven wins over an earlier one in the list. An empty car is still
        // returned, which lets walkTo report that nobody is in it.
        if (v->driving()) return v;
        if (!any) any = v;
    }
    return any;
}

std::vector<engine::Collider*> Pilot::triggersOf(engine::SceneObject& object) {
    std::vector<engine::Collider*> own;
    for (engine::Collider* c : object.getAll<engine::Collider>())
        if (c->isTrigger) own.push_back(c);
    // Triggers on the object itself are preferred; those of its children count only when it has
    // none.
    if (!own.empty()) return own;
    collect(object, own, true);
    return own;
}

bool Pilot::touching(engine::SceneObject& body, const std::vector<engine::Collider*>& triggers) {
    // The body's own solid colliders: a trigger it carries (the car's get-in zone) is not the body.
    std::vector<engine::Collider*> mine;
    collect(body, mine, false);
    for (engine::Collider* t : triggers) {
        // Tested on each call, as a collider can stop or start taking part between frames.
        if (!t->participating()) continue;
        const engine::WorldShape ts = t->worldShape();
        // The body() test drops colliders that sit below this object but belong to another body.
        for (engine::Collider* c : mine)
            if (c != t && c->participating() && c->body() == &body && engine::overlaps(c->worldShape(), ts))
                return true;
    }
    return false;
}

engine::SceneObject* Pilot::targetObject(const Target& target, const std::string& where) const {
    if (target.kind != Target::Kind::Task) return runner_.resolve(target, where);
    // Looked up again only when the kept reference no longer holds.
    if (!taskTrigger_) taskTrigger_ = liveInstance(runner_.world(), runner_.registry(), "TaskTrigger");
    engine::Component* trigger = taskTrigger_.get();
    if (!trigger)
        throw Stop{kExitAction,
                   where + ": there is no task trigger in scene " + runner_.world().currentScene()->name()};
    return &trigger->object();
}

// The reference parameters are not copied into the coroutine, so target, where and until must stay
// alive until the drive has ended. Nothing runs until it is awaited or resumed.
Drive Pilot::walkTo(const Target& target, bool drive, const std::string& where,
                    const std::function<bool()>& until) {
    engine::World& world = runner_.world();
    const double start = world.time();
    std::vector<engine::Vec3> path;
    std::size_t next = 0;
    // Far enough in the past that the first pass with a body and a stick plans a path at once.
    double plannedAt = -1e9;
    engine::Vec3 plannedGoal{0.0f};
    engine::Joystick* stick = nullptr;
    bool sawLive = false;
    // A car gets a wider reach, so that it need not pass close to each corner before turning to
    // the next.
    const float cornerReach = drive ? 2.5f : 0.3f;
    auto release = [&] {
        if (stick) stick->release();
    };
    while (true) {
        // Asked before the target is resolved, so a condition already met ends the walk even if
        // the target is gone.
        if (until && until()) {
            release();
            co_return;
        }
        engine::SceneObject* goal = targetObject(target, where);
        const auto triggers = triggersOf(*goal);
        if (triggers.empty()) throw Stop{kExitAction, where + ": " + goal->path() + " has no trigger volume"};
        engine::SceneObject* body = nullptr;
        engine::ThirdPersonController* walkerNow = drive ? nullptr : walker();
        engine::VehicleController* car = drive ? vehicle() : nullptr;
        if (walkerNow) body = &walkerNow->object();
        if (car) body = &car->object();
        engine::Joystick* stickNow = walkerNow ? walkerNow->joystick.get()
                                     : car     ? car->joystick.get()
                                               : nullptr;
        // The joystick can change under way, as when another body takes over; the old one is let
        // go first, or it would stay pushed.
        if (stickNow != stick) {
            release();
            stick = stickNow;
        }
        if (body && touching(*body, triggers)) {
            // A driver brakes to a stop there (a car rolls on for a long way otherwise).
            for (int i = 0; car && stick && i < kBrakeFrames && std::abs(car->speed()) > kStoppedSpeed; ++i) {
                // Pushes against the motion: at speed 5 the stick goes to -1, at speed -2 to +1. A
                // walker skips this loop because car is null.
                stick->set({0.0f, car->speed() > 0.0f ? -1.0f : 1.0f});
                co_await runner_.frame();
            }
            release();
            // Standing there through one physics step, so that the trigger has seen the body come in.
            const double touched = world.time();
            while (world.time() < touched + engine::World::kPhysicsStep - 1e-9) co_await runner_.frame();
            co_return;
        }
        // Comes after the touch test, so arriving on the last frame still counts.
        if (world.time() - start > timeout_) {
            release();
            std::string stoppedAt;
            if (body)
                stoppedAt =
                    " (" + body->path() + " stopped at " + formatValue(body->position()) + ", " +
                    formatFloat(groundDistance(body->position(), triggers.front()->worldShape().center)) +
                    " from the trigger)";
            // The earliest missing condition is named: without a stick no path is ever planned, so
            // blaming the path first would mislead.
            std::string why = !body ? (drive ? "there is no car to drive" : "there is no player body to walk")
                              : car && !car->driving()
                                  ? "nobody is in the car (VehicleController.getIn first)"
                              : !stick       ? "its controller has no joystick"
                              : !sawLive     ? "its touch panel never took input"
                              : path.empty() ? "no path leads there"
                                             : "it did not get there";
            throw Stop{kExitAction,
                       where + ": " + (drive ? "drive" : "walk") + " to " +
                           (target.kind == Target::Kind::Task ? "the task trigger" : target.text) +
                           " gave up after " + std::to_string(static_cast<int>(timeout_)) + " s: " + why +
                           stoppedAt};
        }
        if (body && stick) {
            sawLive = sawLive || stick->live();
            const engine::Vec3 at = body->position();
            // Steering heads for the first trigger, though touching any of them ends the walk.
            const engine::Vec3 goalPoint = triggers.front()->worldShape().center;
            // The small tolerance keeps rounding in the summed frame times from delaying a new
            // plan by a frame. A goal that has moved more than 0.5 is planned for at once.
            if (world.time() - plannedAt >= kReplanSeconds - 1e-9 ||
                groundDistance(goalPoint, plannedGoal) > 0.5f) {
                path = world.navigation().findPath(at, goalPoint);
                // Entry 0 is where the path begins, so steering starts at entry 1 if there is one.
                next = path.size() > 1 ? 1 : 0;
                plannedAt = world.time();
                plannedGoal = goalPoint;
            }
            while (next + 1 < path.size() && groundDistance(at, path[next]) < cornerReach) ++next;
            // Past the last corner (the nearest point of the mesh), head for the volume itself.
            engine::Vec3 aim = goalPoint;
            if (next + 1 < path.size()) aim = path[next];
            glm::vec2 input = walkerNow ? walkerNow->stickToward(aim) : car->stickToward(aim);
            if (car) {
                // Slow down on the way in, so that the car stops close to where it touches.
                const float wanted = std::clamp(groundDistance(at, goalPoint) * 0.7f, 2.5f, car->maxSpeed);
                // With the goal 10 units away the wanted speed is 7; at 2 units 1.4 is raised to
                // 2.5. Only the forward part is overridden, so the car goes on steering while it
                // brakes.
                if (car->speed() > wanted) input.y = -1.0f;
            }
            stick->set(input);
        }
        co_await runner_.frame();
    }
}

// A driven car is moved instead of the walker. Only the position is set; the facing stays. Cameras
// that target the body are snapped after the move, so that they start from its new place.
void Pilot::teleport(const Target& target, const std::string& where) {
    engine::SceneObject* goal = targetObject(target, where);
    engine::VehicleController* car = vehicle();
    engine::SceneObject* body = nullptr;
    if (car && car->driving())
        body = &car->object();
    else if (engine::ThirdPersonController* w = walker())
        body = &w->object();
    if (!body) throw Stop{kExitAction, where + ": there is no player body to teleport"};
    body->setPosition(goal->position());
    for (engine::Script* s : runner_.world().scripts())
        if (auto* cam = dynamic_cast<engine::FollowCamera*>(s); cam && cam->target() == body) cam->snap();
}

} // namespace game::runner
