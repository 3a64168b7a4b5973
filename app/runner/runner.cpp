// The headless runner: the log printer, the scenario loop and the commands that need no steering
// (walking and driving are the pilot's, app/runner/pilot.cpp; the autopilot is app/runner/autoplay.cpp).
//
// Sections: set-up and the frame hook · the scenario · commands
#include "app/runner/runner.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "app/runner/autoplay.h"
#include "app/runner/pilot.h"
#include "app/runner/value_text.h"
#include "engine/ads/networks.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/motion/shown_camera.h"
#include "engine/scene/binder.h"
#include "engine/ui/ui.h"

namespace game::runner {

// --- set-up and the frame hook -------------------------------------------------------------------

Runner::Runner(engine::World& world, const engine::Registry& registry, std::ostream& out, std::ostream& err,
               RunnerSettings settings)
    : world_(world), registry_(registry), out_(out), err_(err), settings_(settings),
      pilot_(std::make_unique<Pilot>(*this, settings.walkTimeout)) {
    // The same width and height that view() hands to the layout, so a tap is measured on the
    // screen the game itself sees.
    world_.setViewSize(static_cast<float>(settings_.viewWidth), static_cast<float>(settings_.viewHeight));
    // The sink captures this and writes to out_, so it must not outlive the runner: the destructor
    // removes it by the id kept here.
    logSink_ = engine::log().addSink([this](const engine::LogLine& line) {
        if (settings_.timestamps) {
            // Holds 31 characters and the ending zero; snprintf cuts a longer stamp instead of
            // overrunning. A time of 12.35 prints as "12.350 ".
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "%.3f ", world_.time());
            out_ << stamp;
        }
        out_ << engine::levelName(line.level) << ": " << line.text << "\n";
    });
}

Runner::~Runner() {
    engine::log().removeSink(logSink_);
    out_.flush();
}

// Only stores the wrapped coroutine; the first betweenFrames() resumes it. The scenario is moved
// in, so the caller need not keep it.
void Runner::play(Scenario scenario) {
    top_ = top(runScenario(std::move(scenario)));
}

void Runner::playLines(std::istream& in, std::string name) {
    top_ = top(runLines(in, std::move(name)));
}

void Runner::autoplay(int character) {
    top_ = top(autoplayDrive(*this, character));
}

// The outermost coroutine of every run: it awaits the body and turns each way the body can finish
// into one end() call. Stop has to be caught here, since it carries the exit code up through all
// the nested drives.
Drive Runner::top(Drive body) {
    try {
        co_await body;
        end(kExitDone);
    } catch (const Stop& stop) {
        end(stop);
    } catch (const std::exception& e) {
        // The game failed inside one of the runner's steps: the run did not succeed.
        out_.flush();
        err_ << printableText(e.what()) << "\n";
        end(kExitAction);
    }
}

// Output is flushed before the message is written, so that where both streams share a terminal the
// failure appears after the lines that led to it.
void Runner::end(const Stop& stop) {
    out_.flush();
    if (!stop.message.empty()) err_ << printableText(stop.message) << "\n";
    end(stop.code);
}

// running_ is set by runStep alone, so it is empty under the autopilot and the message then opens
// with "autoplay".
Stop Runner::failed(const std::string& fault) const {
    return Stop{kExitAction, (running_.empty() ? "autoplay" : running_) + ": the game failed: " + fault};
}

void Runner::end(int code) {
    // The first end wins: a later call, such as the one betweenFrames makes once top_ is done,
    // changes neither the exit code nor the messages.
    if (ended_) return;
    ended_ = true;
    // The flush must come before the stream is tested, because a buffered write may fail only when
    // it is pushed out. Only a successful code is replaced, so an earlier failure keeps its own.
    out_.flush();
    // Answers that could not be written (standard output on a full device) are no success.
    if (!out_ && code == kExitDone) {
        err_ << "studentday: the output could not be written\n";
        code = kExitAction;
    }
    exitCode_ = code;
    err_.flush();
}

// Each call first deals with what the last frame left behind (a quit, a fault), then resumes the
// run once, then looks at whether that resumption finished it. The caller runs a frame only on
// true.
bool Runner::betweenFrames() {
    if (ended_) return false;
    if (world_.quitRequested()) {
        end(kExitDone);
        return false;
    }
    // A script failed in the last frame (its error is in the log): the run did not succeed.
    if (auto fault = world_.takeFault()) {
        end(failed(*fault));
        return false;
    }
    if (!started_) {
        started_ = true;
        if (!top_.done()) top_.handle().resume();
    } else if (slot_.waiting) {
        // The slot is emptied before resuming, because the resumed code may await the next frame
        // and fill it again. Clearing it afterwards would throw that new wait away and the run
        // would never be resumed.
        auto waiting = std::exchange(slot_.waiting, {});
        waiting.resume();
    }
    if (top_.done()) end(exitCode_);
    // A step may have asked to quit just now while the run still waits for a frame. Ending here
    // keeps one more frame from being run after the quit.
    if (!ended_ && world_.quitRequested()) end(kExitDone);
    return !ended_;
}

// --- the scenario --------------------------------------------------------------------------------

Drive Runner::runScenario(Scenario scenario) {
    // The scenario is a by-value parameter, so it lives in the coroutine's frame and these
    // references hold across suspensions.
    for (const Command& command : scenario.commands) {
        // The joined "name:line" string is a temporary that lasts until this whole co_await is
        // over, which is why runStep and the drives below it can take it by reference.
        co_await runStep(command, scenario.name + ":" + std::to_string(command.line));
        // The game's own quit ends the run: later lines are not run.
        if (world_.quitRequested()) co_return;
    }
}

namespace {
// One line of `in` without its end, cut one character past the longest a script line may be (so a
// longer one shows as too long); false at the end.
bool readLine(std::istream& in, std::string& line) {
    // The caller reuses one string for all lines, so the previous line has to go first.
    line.clear();
    char c = 0;
    bool any = false;
    while (in.get(c)) {
        any = true;
        if (c == '\n') return true;
        // Because the test is <=, at most one character over the limit is stored. The rest of a
        // long line is still read and dropped, so memory stays bounded.
        if (line.size() <= ScenarioLimits::maxLineLength) line.push_back(c);
    }
    // A last line without a newline still counts when it had at least one character; a stream that
    // ends right after a newline gives no extra empty line.
    return any;
}
} // namespace

Drive Runner::runLines(std::istream& in, std::string name) {
    std::string line;
    for (int number = 1; readLine(in, line); ++number) {
        const std::string where = name + ":" + std::to_string(number);
        if (line.size() > ScenarioLimits::maxLineLength)
            throw Stop{kExitUsage, where + ": the line is longer than " +
                                       std::to_string(ScenarioLimits::maxLineLength) + " characters"};
        // Each line is parsed as a scenario of its own, so the parser cannot know its place in the
        // stream; the number counted here supplies it for messages and commands.
        auto parsed = parseScenario(line, name);
        if (auto* error = std::get_if<ScenarioError>(&parsed))
            throw Stop{kExitUsage, where + ": " + error->message};
        Scenario scenario = std::get<Scenario>(std::move(parsed));
        if (auto error = checkScenario(scenario, registry_))
            throw Stop{kExitUsage, where + ": " + error->message};
        for (Command& command : scenario.commands) {
            command.line = number;
            co_await runStep(command, where);
        }
        out_.flush();
        if (world_.quitRequested()) co_return;
    }
}

Drive Runner::runStep(const Command& command, const std::string& where) {
    // Set before the command starts and kept while it waits for frames, so a fault that
    // betweenFrames finds in the middle of a long walk still names this command.
    running_ = where + ": " + command.text;
    try {
        // Stop is not a std::exception, so one thrown by the command passes the handler below with
        // its own code and message; other failures become exit 3.
        co_await runCommand(command, where);
    } catch (const std::exception& e) {
        throw Stop{kExitAction, where + ": " + command.text + " failed: " + e.what()};
    }
    // Taken after each command, before the next one starts, so a script that fails during a call
    // is blamed on that call and not on the line after it.
    if (auto fault = world_.takeFault()) throw failed(*fault);
}

Drive Runner::runCommand(const Command& c, const std::string& where) {
    // Only the cases that co_await can let frames pass. The others finish at once, so a press
    // followed by a print both run in the same gap between two frames.
    switch (c.kind) {
    case Command::Kind::Wait:
        co_await waitSeconds(c.seconds);
        break;
    case Command::Kind::Frames:
        co_await runFrames(c.frames);
        break;
    case Command::Kind::Press:
        press(c.operation, where);
        break;
    case Command::Kind::Call:
        call(c.operation, where);
        break;
    case Command::Kind::WalkTo:
    case Command::Kind::DriveTo:
        co_await walkTo(c.target, c.kind == Command::Kind::DriveTo, where);
        break;
    case Command::Kind::Teleport:
        teleport(c.target, where);
        break;
    case Command::Kind::Ads:
        setAds(c.ads, where);
        break;
    case Command::Kind::AdClose:
        closeAd(where);
        break;
    case Command::Kind::Print:
        print(*c.expr, where);
        break;
    case Command::Kind::Expect:
        expect(*c.expr, c.expected, where);
        break;
    case Command::Kind::Scene:
        printScene();
        break;
    case Command::Kind::Quit:
        // This only asks for the quit; runScenario and runLines see the request once the step
        // returns and run no further command.
        world_.quit();
        break;
    case Command::Kind::Stick:
        co_await holdStick(c.axes, c.seconds, where);
        break;
    case Command::Kind::Drag:
        co_await dragCamera(c.axes, where);
        break;
    case Command::Kind::Tap:
        tap(c.target, where);
        break;
    }
}

// --- commands ------------------------------------------------------------------------------------

Drive Runner::runFrames(long frames) {
    // Zero or a negative count awaits nothing, so the next command follows without a frame.
    for (long i = 0; i < frames; ++i) co_await frame();
}

Drive Runner::waitSeconds(double seconds) {
    // The end is a fixed game time, so waits stop at the first frame that reaches it: 0.05 s at
    // 0.02 s frames takes three frames and ends at 0.06. The small slack below keeps rounding in
    // the summed time from costing an extra frame.
    const double until = world_.time() + seconds;
    while (world_.time() < until - 1e-6) co_await frame();
}

namespace {

// One matching onClick entry is enough. An operation without an argument matches a button whatever
// argument it passes; one with an argument needs the same value.
bool calls(const engine::Button& button, const Operation& op) {
    for (const auto& b : button.onClick)
        if (b.className == op.className && b.method == op.method &&
            (!op.argument || b.argument == op.argument))
            return true;
    return false;
}

// Depth first, in scene order, over the loaded scene and then the persistent root.
template <class F> bool eachObject(engine::World& world, F&& visit) {
    // A named struct, so that the walk can call itself. A visitor that returns true stops
    // everything, through all levels and both scenes; false moves on.
    struct Walk {
        F& visit;
        bool operator()(engine::SceneObject& o) {
            // Leaving here skips the whole subtree, so children of a destroyed object are not
            // visited either.
            if (o.destroyed()) return false;
            if (visit(o)) return true;
            for (std::size_t i = 0; i < o.childCount(); ++i)
                if ((*this)(o.child(i))) return true;
            return false;
        }
    } walk{visit};
    for (engine::Scene* scene : {world.currentScene(), &world.persistentScene()}) {
        if (!scene) continue;
        for (std::size_t i = 0; i < scene->rootCount(); ++i)
            if (walk(scene->root(i))) return true;
    }
    return false;
}

} // namespace

// The button is only picked during the walk and pressed after it, because a click may add, move or
// destroy objects and so upset the iteration. False also covers a button that was found but whose
// press() refused.
bool Runner::tryPress(const Operation& op) {
    engine::Button* found = nullptr;
    eachObject(world_, [&](engine::SceneObject& o) {
        for (engine::Button* b : o.getAll<engine::Button>())
            if (b->pressable() && calls(*b, op)) {
                found = b;
                return true;
            }
        return false;
    });
    return found && found->press();
}

// Returns Refs and not bare pointers because a caller may keep the list over frames in which some
// buttons are destroyed.
std::vector<engine::Ref<engine::Button>> Runner::buttonsCalling(const Operation& op) {
    std::vector<engine::Ref<engine::Button>> found;
    eachObject(world_, [&](engine::SceneObject& o) {
        for (engine::Button* b : o.getAll<engine::Button>())
            if (calls(*b, op)) found.emplace_back(b);
        return false;
    });
    return found;
}

void Runner::press(const Operation& op, const std::string& where) {
    if (tryPress(op)) return;
    // Nothing was pressed, so a second walk without the pressable test looks for the first button
    // that would call the operation. It serves the message alone, telling a blocked button from
    // one that does not exist.
    std::string seen;
    eachObject(world_, [&](engine::SceneObject& o) {
        for (engine::Button* b : o.getAll<engine::Button>())
            if (calls(*b, op)) {
                seen = o.path();
                return true;
            }
        return false;
    });
    throw Stop{kExitAction,
               where + ": nothing pressable calls " + op.text() +
                   (seen.empty() ? " in scene " + (world_.currentScene() ? world_.currentScene()->name() : "")
                                 : " (" + seen + " does, but is not pressable now)")};
}

void Runner::call(const Operation& op, const std::string& where) {
    engine::Component* instance = liveInstance(world_, registry_, op.className);
    if (!instance) throw Stop{kExitAction, where + ": there is no live " + op.className};
    // Neither lookup is tested, so the class and method must be known to the registry before a
    // call gets here. An operation without an argument passes 0 below.
    const engine::MethodInfo* m = registry_.find(op.className)->method(op.method);
    world_.contain(*instance, op.method, [&] { m->call(*instance, op.argument.value_or(0)); });
}

Drive Runner::walkTo(const Target& target, bool drive, const std::string& where,
                     const std::function<bool()>& until) {
    co_await pilot_->walkTo(target, drive, where, until);
}

void Runner::teleport(const Target& target, const std::string& where) {
    pilot_->teleport(target, where);
}

void Runner::setAds(const AdsSetting& ads, const std::string& where) {
    std::string error;
    bool ok = false;
    switch (ads.mode) {
    case AdsSetting::Mode::Fill:
    case AdsSetting::Mode::NoFill:
        ok = world_.adNetworks().setFill(ads.network, ads.kind, ads.mode == AdsSetting::Mode::Fill, &error);
        break;
    case AdsSetting::Mode::Latency:
        ok = world_.adNetworks().setLatency(ads.network, ads.kind, ads.latency, &error);
        break;
    }
    // A refused setting counts as a mistake in the script, hence exit 2 and not the 3 of an action
    // that failed.
    if (!ok) throw Stop{kExitUsage, where + ": " + error};
}

void Runner::closeAd(const std::string& where) {
    if (!world_.adNetworks().closeFullScreen())
        throw Stop{kExitAction, where + ": no full-screen ad is on screen"};
}

// Shared by print and expect, so an expression that cannot be read ends either of them with exit
// 1.
engine::Value Runner::value(const Expr& expr, const std::string& where) {
    try {
        return evaluate(expr, world_, registry_, view());
    } catch (const EvalError& e) {
        throw Stop{kExitExpectation, where + ": " + expr.text + ": " + e.message};
    }
}

void Runner::print(const Expr& expr, const std::string& where) {
    out_ << "= " << expr.text << " " << formatValue(value(expr, where)) << "\n";
}

void Runner::expect(const Expr& expr, const std::string& expected, const std::string& where) {
    const engine::Value v = value(expr, where);
    const std::string actual = formatValue(v);
    // The comparison is between texts. Whether the actual value is a float decides how the
    // expected text is normalized, so the value has to be evaluated first.
    const std::string wanted = normalizeExpected(expected, v.is<float>());
    if (actual != wanted)
        throw Stop{kExitExpectation,
                   where + ": expected " + expr.text + " to be " + wanted + ", but it is " + actual};
}

Drive Runner::holdStick(glm::vec2 axes, double seconds, const std::string& where) {
    // Checked once, before the hold: sticks that vanish later do not fail the command, and with no
    // stick at the start it stops instead of idling for the whole time.
    if (engine::liveJoysticks(world_).empty())
        throw Stop{kExitAction, where + ": no stick is live (no touch panel with a stick is shown)"};
    // Set again every frame, as a thumb kept on the screen would be: a stick that comes up meanwhile
    // (the driving controls after getting in) takes the same input.
    std::vector<engine::Ref<engine::Joystick>> held;
    const double until = world_.time() + seconds;
    while (world_.time() < until - 1e-6) {
        for (engine::Joystick* j : engine::liveJoysticks(world_)) {
            j->set(axes);
            // A stick is met again on every frame but needs only one release, so it is noted the
            // first time only.
            if (std::none_of(held.begin(), held.end(), [&](const auto& h) { return h.get() == j; }))
                held.emplace_back(j);
        }
        co_await frame();
    }
    // Goes over every stick that was touched, not just those live now, so one whose panel was
    // hidden during the hold does not keep its input. Destroyed ones read as none and are skipped.
    for (const auto& j : held)
        if (j) j->release();
}

engine::UiView Runner::view() const {
    engine::UiView v;
    v.size = {static_cast<float>(settings_.viewWidth), static_cast<float>(settings_.viewHeight)};
    return v;
}

void Runner::tap(const Target& target, const std::string& where) {
    // A task target resolves to null and so ends below as not being on the screen.
    engine::SceneObject* object = resolve(target, where);
    const engine::UiLayout layout = engine::layoutScreen(world_, view());
    const engine::UiItem* item = object ? layout.find(*object) : nullptr;
    if (!item) throw Stop{kExitAction, where + ": " + target.text + " is not on the screen"};
    const glm::vec2 at = item->place.centre();
    // The hit test alone decides what is pressed: if a button on another object lies on top at
    // that point, that one gets the press and the tap succeeds.
    const engine::UiHit hit = engine::hitTest(layout, at);
    engine::Button* button = hit.button();
    if (!button || !button->press()) {
        // Names what took the touch. When the top item is the target itself the message says it is
        // not pressable; when nothing is there it says "nothing takes the touch".
        const std::string top = hit.item && hit.item->object ? hit.item->object->path() : "nothing";
        throw Stop{kExitAction, where + ": nothing pressable at the centre of " + target.text + " (" +
                                    (hit.item && hit.item->object == object ? "it is not pressable"
                                                                            : top + " takes the touch") +
                                    ")"};
    }
}

Drive Runner::dragCamera(glm::vec2 fraction, const std::string& where) {
    if (!engine::turnShownCamera(world_, fraction))
        throw Stop{kExitAction,
                   where + ": the camera on show cannot be turned (no follow camera or car camera)"};
    // Lets a frame run before the next command, so that command works on a world updated after the
    // turn.
    co_await frame();
}

void Runner::printScene() {
    const engine::Scene* scene = world_.currentScene();
    // Without a loaded scene this prints "= scene none -1".
    out_ << "= scene " << (scene ? scene->name() : "none") << " " << (scene ? scene->buildIndex() : -1)
         << "\n";
}

// Gives the object a target names or throws Stop with exit 3. Null comes back only for a task
// target, which names no object by itself, so callers have to handle it.
engine::SceneObject* Runner::resolve(const Target& target, const std::string& where) {
    switch (target.kind) {
    case Target::Kind::Task:
        return nullptr;
    case Target::Kind::Path:
        // The loaded scene is searched first, so it wins when the same path also exists under the
        // persistent root.
        for (engine::Scene* scene : {world_.currentScene(), &world_.persistentScene()})
            if (scene)
                if (engine::SceneObject* o = scene->findPath(target.path)) return o;
        throw Stop{kExitAction, where + ": there is no object at " + target.path};
    case Target::Kind::Expression: {
        // An object that cannot be read is an action that cannot be done, not a failed expectation.
        engine::Value v;
        try {
            v = evaluate(*target.expr, world_, registry_, view());
        } catch (const EvalError& e) {
            throw Stop{kExitAction, where + ": " + target.text + ": " + e.message};
        }
        // A null object or component fails these tests and falls through to the message below, so
        // an expression never yields null to the caller. A component stands for the object it sits
        // on.
        if (v.is<engine::SceneObject*>() && v.as<engine::SceneObject*>()) return v.as<engine::SceneObject*>();
        if (v.is<engine::Component*>() && v.as<engine::Component*>())
            return &v.as<engine::Component*>()->object();
        throw Stop{kExitAction,
                   where + ": " + target.text + " names no object (it is " + formatValue(v) + ")"};
    }
    }
    return nullptr;
}

} // namespace game::runner
