// The autopilot: plays one app run as a player would, with the runner's commands only. It reads the
// game's state through the class registry (the same expressions a scenario prints), so it knows no
// game class. What it does at each moment of a level, in order:
//   a full-screen ad is up          close it
//   the alarm can be pressed        press it (level 1 wakes up)
//   the snack waits at task 3       press pick-up once it is offered
//   the driving controls are on     get in if offered; drive to the task trigger while the task is
//                                   the car's (14 and 15), otherwise get out
//   the walking controls are live   walk to the task trigger along the navigation mesh
//   the cut-scene camera is on      a cut scene plays: let a frame pass
//   otherwise                       let a frame pass
// A level ends with its level-complete panel (or, for level 10, the game-complete panel); Next then
// brings back the level selection. Every wait is bounded in game time; running out stops the run
// with exit 3, naming the level and the task.
#include "app/runner/autoplay.h"

#include <map>
#include <vector>

#include "app/runner/expr.h"
#include "app/runner/pilot.h"
#include "app/runner/runner.h"
#include "app/runner/value_text.h"
#include "engine/ads/networks.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/motion/character_controller.h"
#include "engine/motion/vehicle.h"
#include "engine/scene/binder.h"
#include "engine/ui/ui.h"

namespace game::runner {

namespace {

constexpr double kMenuSeconds = 60.0;   // to get through a menu screen
constexpr double kTaskSeconds = 240.0;  // for one task of a level
constexpr double kLevelSeconds = 900.0; // for a whole level

Operation op(const char* className, const char* method, std::optional<int> argument = {}) {
    return Operation{className, method, argument};
}

// An expression the autopilot reads every frame, with its head looked up once: the class's static
// or field, and the live instance (looked up again once it is gone).
struct Probe {
    Expr expr;
    const engine::StaticInfo* staticValue = nullptr;
    const engine::FieldInfo* field = nullptr;
    engine::Ref<engine::Component> instance;
};

class Autopilot {
public:
    explicit Autopilot(Runner& runner) : r_(runner) {}

    engine::Value read(const char* text) {
        Probe& p = probe(text);
        engine::Value head;
        if (p.staticValue) {
            head = p.staticValue->get();
        } else {
            if (!p.instance) p.instance = liveInstance(r_.world(), r_.registry(), p.expr.className);
            if (!p.instance) return {};
            head = p.field->get(*p.instance);
        }
        try {
            return evaluateSteps(std::move(head), p.expr.steps, r_.registry());
        } catch (const EvalError& e) {
            throw Stop{kExitExpectation, std::string("autoplay: ") + text + ": " + e.message};
        }
    }
    bool flag(const char* text) {
        const engine::Value v = read(text);
        return v.is<bool>() && v.as<bool>();
    }
    int number(const char* text) {
        const engine::Value v = read(text);
        return v.is<int>() ? v.as<int>() : -1;
    }

    // Runner::tryPress with the buttons of each operation found once per scene load (the scenes
    // make no buttons at run time).
    bool tryPress(const Operation& operation) {
        const engine::Scene* scene = r_.world().currentScene();
        const int id = scene ? scene->id() : 0;
        if (id != buttonsScene_) {
            buttons_.clear();
            buttonsScene_ = id;
        }
        const std::string key = operation.text();
        auto found = buttons_.find(key);
        if (found == buttons_.end()) found = buttons_.emplace(key, r_.buttonsCalling(operation)).first;
        for (const auto& button : found->second)
            if (button && button->pressable()) return button->press();
        return false;
    }

    std::string sceneName() const {
        const engine::Scene* s = r_.world().currentScene();
        return s ? s->name() : "";
    }
    double now() const { return r_.world().time(); }

    // Presses the operation's button as soon as it can, until the scene is `next`.
    Drive pressUntilScene(const Operation& operation, const char* next) {
        const double start = now();
        while (sceneName() != next) {
            if (now() - start > kMenuSeconds)
                throw Stop{kExitAction, "autoplay: stuck in scene " + sceneName() + ": " + operation.text() +
                                            " never took it to " + next};
            tryPress(operation);
            co_await r_.frame();
        }
    }

    Drive waitFrames(int n) {
        for (int i = 0; i < n; ++i) co_await r_.frame();
    }

    bool levelOver(int level) {
        return flag("Dialogues.levelCompleted.active") ||
               (level == 10 && flag("TaskTrigger.gameComplete.active"));
    }

    bool walkingLive() {
        engine::ThirdPersonController* w = r_.pilot().walker();
        return w && w->joystick && w->joystick->live();
    }

    Drive playLevel(int level) {
        const double start = now();
        int task = -1;
        double taskSince = start;
        const Target taskTrigger{};
        // A walk ends early when the level ends or a cut scene takes over on the way.
        const std::function<bool()> stopWalking = [this, level] {
            return levelOver(level) || flag("GameControllerScript.mainCamera.active");
        };
        while (true) {
            const bool carShown = flag("GameControllerScript.carCamera.active");
            engine::VehicleController* car = r_.pilot().vehicle();
            const bool driving = car && car->driving();
            if (levelOver(level)) {
                // With the car's controls on and nobody in it, get in while the player stands by it,
                // so that the next level can get out again and walk.
                if (carShown && !driving && tryPress(op("VehicleController", "getIn"))) co_await r_.frame();
                co_return;
            }
            const int counter = number("TaskTrigger.counterOftask");
            if (counter != task) {
                task = counter;
                taskSince = now();
            }
            const std::string where =
                "autoplay: level " + std::to_string(level) + ", task " + std::to_string(task);
            if (now() - taskSince > kTaskSeconds || now() - start > kLevelSeconds)
                throw Stop{kExitAction, where + ": stuck, no progress in " +
                                            std::to_string(static_cast<int>(now() - taskSince)) + " s"};
            if (r_.world().adNetworks().fullScreenOnScreen()) {
                r_.closeAd(where);
                co_await r_.frame();
                continue;
            }
            if (tryPress(op("GameControllerScript", "AlarmBtnFun"))) {
                co_await r_.frame();
                continue;
            }
            if (task == 3 && flag("GameControllerScript.handFood.active")) {
                // The snack is still on the counter: it is picked up once the pick-up is offered.
                tryPress(op("GameControllerScript", "PickUpFoodFun"));
                co_await r_.frame();
                continue;
            }
            if (flag("GameControllerScript.mainCamera.active")) {
                // A cut scene plays; its sequence hands control back by switching this camera off.
                co_await r_.frame();
                continue;
            }
            const bool carTask = task == 14 || task == 15;
            if (carShown && !driving && tryPress(op("VehicleController", "getIn"))) {
                co_await r_.frame();
                continue;
            }
            if (driving) {
                if (carTask) {
                    co_await r_.walkTo(taskTrigger, true, where, stopWalking);
                    co_await waitFrames(2);
                } else {
                    tryPress(op("VehicleController", "getOut"));
                    co_await r_.frame();
                }
                continue;
            }
            if (walkingLive()) {
                co_await r_.walkTo(taskTrigger, false, where, stopWalking);
                co_await waitFrames(2);
                continue;
            }
            co_await r_.frame();
        }
    }

    Drive run(int character) {
        // (gcc 12 mishandles temporaries with destructors inside a co_await: operands are named first.)
        const Operation agree = op("PrivacyPolicyController", "OnClickContinueButton");
        const Operation play = op("MainMenuScript", "playbtnfun");
        const Operation confirm = op("CharacterSelection", "Selected");
        co_await pressUntilScene(agree, "MainMenu");
        co_await pressUntilScene(play, "SelectionScene");
        co_await r_.frame(); // the screen's first frame, as a player sees it before pressing
        if (character == 1) r_.press(op("CharacterSelection", "nextfun"), "autoplay: character selection");
        co_await pressUntilScene(confirm, "GamePlay");
        for (int level = 1; level <= 10; ++level) {
            const Operation button = op("SelectionScene", "LevelSelectionBtnFun", level);
            const double since = now();
            while (!tryPress(button)) {
                if (now() - since > kMenuSeconds)
                    throw Stop{kExitAction, "autoplay: level " + std::to_string(level) +
                                                " cannot be chosen (unlockLevel is " +
                                                formatValue(read("GameSaveData.unlockLevel")) + ")"};
                co_await r_.frame();
            }
            co_await playLevel(level);
            r_.out() << "autoplay: level " << level << " complete at "
                     << formatFloat(static_cast<float>(now())) << " s\n";
            if (level < 10) {
                r_.press(op("Dialogues", "NextBTnFUn"), "autoplay: level " + std::to_string(level));
                co_await r_.frame();
            }
        }
    }

private:
    Probe& probe(const char* text) {
        auto found = probes_.find(text);
        if (found != probes_.end()) return found->second;
        Probe p;
        p.expr = *parseExpr(text).expr;
        const engine::ClassInfo* info = r_.registry().find(p.expr.className);
        p.staticValue = info->staticValue(p.expr.member);
        p.field = info->field(p.expr.member);
        return probes_.emplace(text, std::move(p)).first->second;
    }

    Runner& r_;
    std::map<std::string, Probe, std::less<>> probes_;
    std::map<std::string, std::vector<engine::Ref<engine::Button>>> buttons_;
    int buttonsScene_ = -1;
};

} // namespace

Drive autoplayDrive(Runner& runner, int character) {
    Autopilot pilot(runner);
    co_await pilot.run(character);
}

} // namespace game::runner
