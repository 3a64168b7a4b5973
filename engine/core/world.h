#pragma once
// World: one run of the app. It owns the loaded scene and the persistent root, the frame loop with its
// clock, the timed-sequence scheduler and the engine's subsystems (physics, tweens, navigation, audio,
// preferences, device, ad networks). Everything runs on one thread; callbacks may activate, create or
// destroy objects at any point, and the loop stays safe (see runFrame).
//
// Frame order: starts -> physics steps (0.02 s, accumulated) with trigger calls -> updates ->
// sequences resumed -> tweens -> late updates -> render -> destroyed objects freed -> a requested
// scene load applied -> timed posts that are due (ad-network events and the like) -> the fault
// handler, when a script failed.
//
// Every callback into a script runs contained (see contain): a script that throws fails alone, the
// fault is logged and kept for the host, and the frame goes on.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/script.h"
#include "engine/core/sequence.h"

namespace engine {

class Physics;
class Tweens;
class Navigation;
class AudioSystem;
class Prefs;
class Settings;
class Device;
class AdNetworks;

// Thrown by a scene builder that cannot build its scene; the message names file, object and field.
struct SceneLoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using SceneBuilder = std::function<void(Scene& scene)>;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- scene list and loading ------------------------------------------------------------------
    // Appends a scene to the build list; its index is its place in the list.
    void addScene(std::string name, SceneBuilder build);
    int sceneCount() const { return static_cast<int>(sceneList_.size()); }
    const std::string& sceneName(int index) const { return sceneList_.at(index).name; }
    int sceneIndex(std::string_view name) const; // -1 when not in the list
    // Requests a load; applied at the end of the frame, after the caller's later steps.
    void loadScene(std::string_view name);
    void loadScene(int index);
    // The scene index a load was requested for and is not yet applied; -1 when none.
    int requestedLoad() const { return requestedLoad_; }
    // Builds and starts a scene at once (the launch). False, with the error logged, when it fails.
    bool loadSceneNow(int index);
    // Builds a scene without starting it, shows it to `look` and drops it: none of its scripts runs.
    // False when it cannot be built, the error put in `error` when given, else logged. Launch checks
    // and tools read scenes so.
    bool inspectScene(int index, const std::function<void(const Scene&)>& look, std::string* error = nullptr);
    Scene* currentScene() const { return current_.get(); }
    int currentSceneIndex() const { return current_ ? current_->buildIndex() : -1; }
    Scene& persistentScene() { return *persistent_; }

    // --- objects ---------------------------------------------------------------------------------
    // A new root object of the current scene (of the persistent root when no scene is loaded).
    SceneObject& createObject(std::string name);
    // Ends the object and everything below it: its handles read none at once, it takes no further
    // calls, and it is freed at the end of the frame.
    void destroy(SceneObject& object);
    // Moves a root object (or the root above it) to the persistent root, which no load replaces.
    void keepAcrossLoads(SceneObject& object);
    // The first object with that name that is active in the hierarchy, in the loaded scene and then
    // the persistent root; none when there is no such object.
    SceneObject* find(std::string_view name) const;
    // The objects that report moves (SceneObject::reportMoves) and moved since the last call, each
    // once, oldest first. `into` trades buffers with the world's list, so neither allocates once grown.
    void takeMovedObjects(std::vector<SceneObject*>& into);

    // --- frame loop and clock --------------------------------------------------------------------
    // One frame. A player passes the picture to draw: it runs at the render point of the frame order
    // (after the late updates, before destroyed objects are freed and a requested load is applied),
    // the one place where every platform draws.
    void runFrame(const std::function<void()>& render = {});
    void setFrameStep(double seconds);
    double frameStep() const { return frameStep_; }
    static constexpr double kPhysicsStep = 0.02;
    // Game time: frames times the step, scaled by the time scale.
    double time() const { return time_; }
    long frame() const { return frame_; }
    float deltaTime() const { return static_cast<float>(frameStep_ * timeScale_); }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale);
    // Runs `action` between frames, at the end of the first frame whose time is at least now + delay.
    void post(double delaySeconds, std::function<void()> action);
    // A player says so each time it draws the world; headless nothing does, and what only shows
    // (poses, props on bones) is skipped.
    void noteFrameDrawn() { drawsFrames_ = true; }
    bool drawsFrames() const { return drawsFrames_; }
    // The size in pixels of the view the world is seen on: the window or canvas a player draws on,
    // the runner's view headless. Cameras frame by its shape, so a headless run and a drawn run of
    // one size see the same.
    void setViewSize(float width, float height);
    float viewAspect() const { return viewWidth_ / viewHeight_; }

    // The game's quit. A player that cannot close (the browser's page) may take it with a handler
    // that shows its own end and returns true; otherwise the host sees quitRequested and ends the run.
    void quit() {
        if (!quitHandler_ || !quitHandler_()) quitRequested_ = true;
    }
    bool quitRequested() const { return quitRequested_; }
    void setQuitHandler(std::function<bool()> handler) { quitHandler_ = std::move(handler); }

    Scheduler& scheduler() { return scheduler_; }

    // --- faults ----------------------------------------------------------------------------------
    // Runs one engine callback of a script (update, trigger, button press, ...). An exception it lets
    // out ends that callback only: it is logged as one error line naming the script's class and
    // object and what failed, and the first fault is kept until the host takes it (the runner then
    // ends its run, a player returns to a safe scene).
    template <class Call> void contain(const Component& script, std::string_view hook, Call&& call) {
        try {
            call();
        } catch (...) {
            noteFault(describe(script), hook);
        }
    }
    // Inside a catch block: logs the exception in flight as a fault of `who` in `hook`.
    void noteFault(std::string_view who, std::string_view hook);
    bool faulted() const { return fault_.has_value(); }
    // The first fault since the last call ("LoadingScript on Canvas/Bar failed in update: ..."), once.
    std::optional<std::string> takeFault() { return std::exchange(fault_, std::nullopt); }
    // Called at the end of a frame in which (or before which) a script failed, with that fault taken;
    // without a handler the fault waits for takeFault.
    void setFaultHandler(std::function<void(const std::string& fault)> handler) {
        faultHandler_ = std::move(handler);
    }
    // What a fault message calls a component: its class and the path of its object.
    static std::string describe(const Component& component);

    // --- subsystems ------------------------------------------------------------------------------
    Physics& physics() { return *physics_; }
    Tweens& tweens() { return *tweens_; }
    Navigation& navigation() { return *navigation_; }
    AudioSystem& audio() { return *audio_; }
    Prefs& prefs() { return *prefs_; }
    Settings& settings() { return *settings_; } // the player's settings, kept in prefs()
    Device& device() { return *device_; }
    AdNetworks& adNetworks() { return *adNetworks_; }

    // --- lifecycle (called by SceneObject) ------------------------------------------------------
    void registerScript(Script& script);
    void activationChanged(SceneObject& object);

    // Every live script, in the order they were added (for the runner, inspector and tests).
    const std::vector<Script*>& scripts() const { return scripts_; }
    // How many scripts have been added so far: what a caller found among scripts() still holds
    // while this is unchanged (a script is only ever removed with its object).
    std::uint64_t scriptsAdded() const { return scriptsAdded_; }

private:
    struct SceneEntry {
        std::string name;
        SceneBuilder build;
    };
    struct Post {
        double due;
        long order;
        std::function<void()> action;
    };

    void propagateActive(SceneObject& object, bool parentActive);
    void startScene(Scene& scene);
    void unload(Scene& scene);
    void markDestroyed(SceneObject& object);
    void freeDestroyed();
    void applyRequestedLoad();
    void runDuePosts();
    bool takesPart(const Script& script) const;
    void markEnabled(Script& script);
    void markDisabled(Script& script);
    std::unique_ptr<Scene> build(int index, std::string* error = nullptr);

    std::vector<SceneEntry> sceneList_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> current_;
    int requestedLoad_ = -1;
    std::vector<Script*> scripts_;
    std::uint64_t scriptsAdded_ = 0;
    // The scripts whose last call was onEnable, in the order they were added: the frame's passes
    // walk these alone rather than every script of the scene.
    std::vector<Script*> enabled_;
    std::vector<Script*> pass_; // the snapshot a phase walks over
    std::vector<SceneObject*> destroyed_;
    friend class SceneObject; // lists itself in moved_, and leaves it when freed
    std::vector<SceneObject*> moved_;
    std::vector<Post> posts_;
    std::vector<Post> duePosts_;
    long nextPostOrder_ = 0;
    Scheduler scheduler_;
    double frameStep_ = 1.0 / 60.0;
    double time_ = 0.0;
    double timeBase_ = 0.0; // time at frameBase_, when the time scale last changed
    long frameBase_ = 0;
    long frame_ = 0;
    float timeScale_ = 1.0f;
    double physicsAccumulator_ = 0.0;
    bool quitRequested_ = false;
    std::function<bool()> quitHandler_;
    bool drawsFrames_ = false; // a player has drawn a frame
    float viewWidth_ = 1280.0f, viewHeight_ = 720.0f;
    std::optional<std::string> fault_;
    std::function<void(const std::string&)> faultHandler_;

    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<Navigation> navigation_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<AdNetworks> adNetworks_;
};

} // namespace engine
