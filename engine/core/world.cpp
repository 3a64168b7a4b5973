// The world: scene list and loading, object lifecycle, and the frame loop.
//
// Sections: construction · scene list and loading · objects · lifecycle · frame loop · posts · faults
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>
#include <utility>

#include "engine/ads/networks.h"
#include "engine/core/log.h"
#include "engine/media/audio.h"
#include "engine/motion/navigation.h"
#include "engine/motion/tween.h"
#include "engine/physics/physics.h"
#include "engine/services/device.h"
#include "engine/services/prefs.h"
#include "engine/services/settings.h"

namespace engine {

// --- construction --------------------------------------------------------------------------------

World::World()
    : persistent_(std::make_unique<Scene>(*this, "persistent", -1)),
      physics_(std::make_unique<Physics>(*this)), tweens_(std::make_unique<Tweens>()),
      navigation_(std::make_unique<Navigation>(*this)), audio_(std::make_unique<AudioSystem>()),
      prefs_(std::make_unique<Prefs>()),
      settings_(std::make_unique<Settings>(*prefs_,
                                           [audio = audio_.get()](float music, float sound) {
                                               // The lambda holds the plain pointer taken from
                                               // audio_, so audio_ has to be initialised before
                                               // settings_ and has to outlive the last call made
                                               // through it.
                                               audio->setGain(AudioChannel::Music, music);
                                               audio->setGain(AudioChannel::Sound, sound);
                                           })),
      device_(std::make_unique<Device>()), adNetworks_(std::make_unique<AdNetworks>(*this)) {
    // activationChanged reads this flag to decide whether a root object may be active. The
    // persistent scene never passes through startScene, so it is set here.
    persistent_->running_ = true;
}

World::~World() {
    // Objects first, while the subsystems that their components leave are still there.
    scripts_.clear();
    // scripts_ and enabled_ hold plain pointers to components that the scenes own, so both are
    // emptied before the scenes go.
    enabled_.clear();
    current_.reset();
    persistent_.reset();
}

// --- scene list and loading ----------------------------------------------------------------------

void World::addScene(std::string name, SceneBuilder build) {
    sceneList_.push_back({std::move(name), std::move(build)});
}

// With duplicate names the first entry added wins; an unknown name gives -1.
int World::sceneIndex(std::string_view name) const {
    for (std::size_t i = 0; i < sceneList_.size(); ++i)
        if (sceneList_[i].name == name) return static_cast<int>(i);
    return -1;
}

void World::loadScene(std::string_view name) {
    const int index = sceneIndex(name);
    if (index < 0) {
        log().error("Scene '" + std::string(name) + "' is not in the scene list");
        return;
    }
    // Only the request is recorded; applyRequestedLoad acts on it at the end of the frame. Several
    // requests in one frame leave just the last, and an unknown name leaves an earlier request
    // standing.
    requestedLoad_ = index;
}

void World::loadScene(int index) {
    if (index < 0 || index >= sceneCount()) {
        log().error("Scene index " + std::to_string(index) + " is not in the scene list");
        return;
    }
    requestedLoad_ = index;
}

// The scene comes back not yet running, so its scripts are registered but get no hooks until
// startScene. On a SceneLoadError the result is null, and the message goes to `error` if given,
// otherwise to the log.
std::unique_ptr<Scene> World::build(int index, std::string* error) {
    auto scene = std::make_unique<Scene>(*this, sceneList_.at(index).name, index);
    try {
        sceneList_[index].build(*scene);
    } catch (const SceneLoadError& e) {
        if (error)
            *error = e.what();
        else
            log().error(e.what());
        // Objects of the half-built scene take no calls: they never ran.
        std::erase_if(scripts_, [&](Script* s) { return s->object().scene() == scene.get(); });
        return nullptr;
    }
    return scene;
}

bool World::inspectScene(int index, const std::function<void(const Scene&)>& look, std::string* error) {
    if (index < 0 || index >= sceneCount()) {
        log().error("Scene index " + std::to_string(index) + " is not in the scene list");
        return false;
    }
    auto scene = build(index, error);
    if (!scene) return false;
    look(*scene);
    // The scene is freed on return, so its scripts must leave the list while their objects can
    // still be asked for their scene.
    std::erase_if(scripts_, [&](Script* s) { return s->object().scene() == scene.get(); });
    return true;
}

bool World::loadSceneNow(int index) {
    if (index < 0 || index >= sceneCount()) {
        log().error("Scene index " + std::to_string(index) + " is not in the scene list");
        return false;
    }
    // The new scene is built before the old one is touched, so a failed build leaves the current
    // scene running.
    auto next = build(index);
    if (!next) return false;
    if (current_) unload(*current_);
    // The old scene is freed here, after unload has taken its pointers out of the lists. The new
    // one is already current when startScene runs the first hooks, so createObject and find work
    // on it from onCreate.
    current_ = std::move(next);
    startScene(*current_);
    return true;
}

void World::applyRequestedLoad() {
    if (requestedLoad_ < 0) return;
    const int index = requestedLoad_;
    // Cleared before loading, so that a load requested by a hook of the new scene is kept for the
    // end of the next frame.
    requestedLoad_ = -1;
    loadSceneNow(index);
}

void World::startScene(Scene& scene) {
    navigation_->load(scene);
    // Set before any hook runs, because a hook that switches a root object reaches
    // activationChanged, which treats the roots of a scene that is not running as inactive.
    scene.running_ = true;
    // Over a snapshot: a script created here may move its root to the persistent root (or destroy it),
    // which must not make the next root be skipped.
    std::vector<SceneObject*> roots;
    roots.reserve(scene.roots_.size());
    for (const auto& root : scene.roots_) roots.push_back(root.get());
    for (SceneObject* root : roots) propagateActive(*root, true);
}

void World::unload(Scene& scene) {
    // Sequences go first: dropScene finds a sequence's scene through its live object, and
    // markDestroyed cuts that link.
    scheduler_.dropScene(scene.id());
    for (auto& root : scene.roots_) markDestroyed(*root);
    std::erase_if(scripts_, [](Script* s) { return s->object().destroyed(); });
    // Objects already waiting to be freed go with the scene itself; leaving them listed would give
    // freeDestroyed dangling pointers.
    std::erase_if(destroyed_, [&](SceneObject* o) { return o->scene() == &scene; });
    scene.running_ = false;
}

// --- objects -------------------------------------------------------------------------------------

SceneObject& World::createObject(std::string name) {
    return (current_ ? *current_ : *persistent_).createRoot(std::move(name));
}

void World::destroy(SceneObject& object) {
    if (object.destroyed()) return;
    // The object is dead to every Ref from here on, but its memory stays until freeDestroyed, so
    // loops that hold plain pointers to it can finish. A second call returns above, which keeps an
    // object from being listed twice.
    markDestroyed(object);
    destroyed_.push_back(&object);
}

void World::markDestroyed(SceneObject& o) {
    if (o.destroyed_) return;
    if (o.activeInHierarchy_) {
        // Hooks run before destroyed_ is set and the life is cleared, so a Ref to this object
        // still works inside its own onDisable. Children follow afterwards: in a child's
        // onDisable, a Ref to the destroyed parent already reads as none.
        o.activeInHierarchy_ = false;
        for (std::size_t i = 0; i < o.scripts_.size(); ++i)
            if (Script* s = o.scripts_[i]; std::exchange(s->enabledNow_, false)) {
                markDisabled(*s);
                contain(*s, "disable", [s] { s->onDisable(); });
            }
    }
    o.destroyed_ = true;
    o.life_->object = nullptr;
    for (std::size_t i = 0; i < o.children_.size(); ++i) markDestroyed(*o.children_[i]);
}

void World::freeDestroyed() {
    if (destroyed_.empty()) return;
    std::erase_if(scripts_, [](Script* s) { return s->object().destroyed(); });
    // Free only the tops of destroyed subtrees; their children go with them.
    std::vector<SceneObject*> tops;
    // If child C is destroyed and then its parent P, the list holds both. C is skipped because P
    // is destroyed too, and erasing P frees C with it; erasing both would touch freed memory.
    for (SceneObject* o : destroyed_)
        if (!o->parent_ || !o->parent_->destroyed_) tops.push_back(o);
    destroyed_.clear();
    for (SceneObject* o : tops) {
        auto& owner = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
        std::erase_if(owner, [o](const std::unique_ptr<SceneObject>& c) { return c.get() == o; });
    }
}

// The whole tree moves, even when the call names a deep child. Only the owning pointer changes
// hands, so the objects stay at the same address and plain pointers and Refs to them remain valid.
void World::keepAcrossLoads(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent_) root = root->parent_;
    Scene* from = root->scene_;
    if (!from || from == persistent_.get()) return;
    for (auto it = from->roots_.begin(); it != from->roots_.end(); ++it)
        if (it->get() == root) {
            persistent_->roots_.push_back(std::move(*it));
            from->roots_.erase(it);
            break;
        }
    root->setSceneRecursive(persistent_.get());
}

namespace {
// Depth first, an object before its children. An inactive object hides its whole subtree.
SceneObject* findActive(const SceneObject& o, std::string_view name) {
    if (!o.activeInHierarchy()) return nullptr;
    if (o.name() == name) return const_cast<SceneObject*>(&o);
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (SceneObject* f = findActive(o.child(i), name)) return f;
    return nullptr;
}
} // namespace

SceneObject* World::find(std::string_view name) const {
    // The current scene is searched first, so its objects win over persistent ones of the same
    // name.
    for (const Scene* scene : {current_.get(), persistent_.get()}) {
        if (!scene) continue;
        for (const auto& root : scene->roots_)
            if (SceneObject* f = findActive(*root, name)) return f;
    }
    return nullptr;
}

void World::takeMovedObjects(std::vector<SceneObject*>& into) {
    into.clear();
    // The caller's emptied buffer becomes the new moved_, so two buffers alternate and keep their
    // capacity.
    into.swap(moved_);
    for (SceneObject* o : into) o->moveReported_ = false;
}

// --- lifecycle -----------------------------------------------------------------------------------

void World::registerScript(Script& script) {
    scripts_.push_back(&script);
    script.order_ = ++scriptsAdded_;
    SceneObject& o = script.object();
    if (!o.activeInHierarchy_) return;
    // Added to an object that is already running: created and enabled at once.
    script.created_ = true;
    contain(script, "create", [&] { script.onCreate(); });
    // onCreate may have switched off or destroyed the object. If it is activated later,
    // propagateActive sees created_ and goes straight to onEnable.
    if (!o.activeInHierarchy_) return;
    script.enabledFrame_ = frame_;
    script.enabledNow_ = true;
    markEnabled(script);
    contain(script, "enable", [&] { script.onEnable(); });
}

void World::activationChanged(SceneObject& object) {
    const bool parentActive =
        object.parent_ ? object.parent_->activeInHierarchy_ : (object.scene_ && object.scene_->running_);
    propagateActive(object, parentActive);
}

void World::propagateActive(SceneObject& o, bool parentActive) {
    if (o.destroyed_) return;
    const bool now = parentActive && o.activeSelf_;
    // An object whose state does not change ends the walk here, since its children depend on it
    // alone and on their own switch.
    if (now == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = now;
    // A callback may switch this object again; stop as soon as it no longer matches.
    for (std::size_t i = 0; i < o.scripts_.size() && o.activeInHierarchy_ == now && !o.destroyed_; ++i) {
        Script& s = *o.scripts_[i];
        if (now) {
            if (!s.created_) {
                s.created_ = true;
                contain(s, "create", [&] { s.onCreate(); });
                if (!o.activeInHierarchy_ || o.destroyed_) break;
            }
            s.enabledFrame_ = frame_;
            // Set before the hook, so that if onEnable switches the object off again, the nested
            // call finds the flag and sends the matching onDisable.
            s.enabledNow_ = true;
            markEnabled(s);
            contain(s, "enable", [&] { s.onEnable(); });
        } else if (std::exchange(s.enabledNow_, false)) {
            markDisabled(s);
            contain(s, "disable", [&] { s.onDisable(); });
        }
    }
    for (std::size_t i = 0; i < o.children_.size(); ++i)
        propagateActive(*o.children_[i], o.activeInHierarchy_);
}

void World::markEnabled(Script& script) {
    // enabled_ stays sorted by order_, which is unique per script. With orders 2, 5 and 9 present,
    // 7 goes in before 9; a script already present is found at its own place and not added twice.
    const auto at = std::lower_bound(enabled_.begin(), enabled_.end(), &script,
                                     [](const Script* a, const Script* b) { return a->order_ < b->order_; });
    if (at == enabled_.end() || *at != &script) enabled_.insert(at, &script);
}

void World::markDisabled(Script& script) {
    const auto at = std::lower_bound(enabled_.begin(), enabled_.end(), &script,
                                     [](const Script* a, const Script* b) { return a->order_ < b->order_; });
    if (at != enabled_.end() && *at == &script) enabled_.erase(at);
}

bool World::takesPart(const Script& s) const {
    const SceneObject& o = s.object();
    // A script takes no part in the frame in which it was enabled: enabled during frame 10, it
    // gets its first onStart and onUpdate in frame 11.
    return s.created_ && o.activeInHierarchy_ && !o.destroyed_ && s.enabledFrame_ < frame_;
}

// --- frame loop ----------------------------------------------------------------------------------

void World::setFrameStep(double seconds) {
    // Rebasing at the current time makes the new step count only from here; otherwise runFrame
    // would apply it to frames already past and the clock would jump.
    timeBase_ = time_;
    frameBase_ = frame_;
    frameStep_ = seconds > 0.0 ? seconds : frameStep_;
}

void World::setTimeScale(float scale) {
    timeBase_ = time_;
    frameBase_ = frame_;
    timeScale_ = scale < 0.0f ? 0.0f : scale;
}

void World::setViewSize(float width, float height) {
    // The comparisons are negated so that NaN, which fails every comparison, is rejected as well.
    if (!(width >= 1.0f) || !(height >= 1.0f) || !std::isfinite(width) || !std::isfinite(height)) return;
    viewWidth_ = width;
    viewHeight_ = height;
}

void World::runFrame(const std::function<void()>& render) {
    ++frame_;
    // Multiplied out from the last rebase rather than summed, so rounding errors do not pile up.
    // With base time 2.0 at frame 100, step 0.02 and scale 0.5, frame 110 is at 2.1.
    time_ = timeBase_ + static_cast<double>(frame_ - frameBase_) * frameStep_ * timeScale_;
    scheduler_.setClock(time_, frame_);

    // Each pass walks a copy, because hooks change enabled_ as they switch objects. takesPart is
    // asked again for each script, which skips those disabled or destroyed earlier in the pass.
    pass_.assign(enabled_.begin(), enabled_.end());
    for (Script* s : pass_)
        if (takesPart(*s) && !s->started_) {
            s->started_ = true;
            contain(*s, "start", [s] { s->onStart(); });
        }

    physicsAccumulator_ +=
        frameStep_ * static_cast<double>(timeScale_); // in double: no drift against the step
    // The remainder carries over: a frame worth 2.5 physics steps runs two, the next such frame
    // three. The small tolerance keeps rounding from delaying a step that is exactly due.
    while (physicsAccumulator_ >= kPhysicsStep - 1e-9) {
        physicsAccumulator_ -= kPhysicsStep;
        physics_->step(static_cast<float>(kPhysicsStep));
    }

    pass_.assign(enabled_.begin(), enabled_.end());
    for (Script* s : pass_)
        if (takesPart(*s) && s->started_) contain(*s, "update", [s] { s->onUpdate(); });

    scheduler_.resumeDue(time_, frame_);
    tweens_->advance(deltaTime());

    pass_.assign(enabled_.begin(), enabled_.end());
    for (Script* s : pass_)
        if (takesPart(*s) && s->started_) contain(*s, "late update", [s] { s->onLateUpdate(); });

    if (render) render();
    // Freeing and loading wait until the passes and rendering are over, since those may still hold
    // pointers to the objects.
    freeDestroyed();
    applyRequestedLoad();
    runDuePosts();
    if (fault_ && faultHandler_) faultHandler_(*takeFault());
    scheduler_.setClock(time_, frame_);
}

// --- posts ---------------------------------------------------------------------------------------

void World::post(double delaySeconds, std::function<void()> action) {
    // Due times are in game time, so a time scale of 0 holds delayed posts back. A negative delay
    // counts as zero.
    posts_.push_back({time_ + std::max(0.0, delaySeconds), nextPostOrder_++, std::move(action)});
}

void World::runDuePosts() {
    if (posts_.empty()) return;
    duePosts_.clear();
    auto due = [&](const Post& p) { return time_ >= p.due - 1e-6; };
    for (auto& p : posts_)
        if (due(p)) duePosts_.push_back(std::move(p));
    // The due actions were moved out above, so their entries are dropped here. Something posted by
    // a running action lands in posts_, not duePosts_, and waits for a later frame.
    std::erase_if(posts_, [&](const Post& p) { return !p.action || due(p); });
    std::stable_sort(duePosts_.begin(), duePosts_.end(), [](const Post& a, const Post& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (std::size_t i = 0; i < duePosts_.size(); ++i) {
        auto action = std::move(duePosts_[i].action);
        try {
            action();
        } catch (...) {
            noteFault("A posted event", "");
        }
    }
    duePosts_.clear();
}

// --- faults --------------------------------------------------------------------------------------

std::string World::describe(const Component& component) {
    // The class's own name, without its namespace ("LoadingScript", not "game::LoadingScript").
    const char* mangled = typeid(component).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    // For "game::LoadingScript" the colons are found at 4, so the first 6 characters go.
    if (const std::size_t colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name + " on " + component.object().path();
}

void World::noteFault(std::string_view who, std::string_view hook) {
    std::string what = "an exception that is not a std::exception";
    try {
        // Rethrows the exception being handled to read its message, so this may only be called
        // from within a catch block or its equivalent; with no exception in flight, it would end
        // the program.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::string message(who);
    message += " failed";
    if (!hook.empty()) message += " in " + std::string(hook);
    message += ": " + what;
    log().error(message);
    // Only the first fault is kept until it is taken; later ones are just logged.
    if (!fault_) fault_ = std::move(message);
}

} // namespace engine
