#pragma once
// The runner's expressions (EXPR of `print` and `expect`, and object-valued OBJ arguments):
//
//   TaskTrigger.counterOftask                    a static of a registered class
//   Dialogues.levelCompleted.active              a field of the live instance, then properties
//   TaskTrigger.taskIndication[3].position       [i] an array entry
//   find(Canvas).child(6).active                 the active object of that name
//   Device.lastOpened                            the last address handed to the device
//
// Properties: .active (in the hierarchy) .activeSelf .localPosition .position .localEuler .text
// .fill .enabled .parent .param(NAME) .playing .child(i) .count .screenPosition (a world object on
// the view, pixels from the top left) .screenCover (the fraction of the view a world object covers as
// drawn, 0..1) .screenRect (a UI object's rect on the view) .stickToward(NAME)
// (on a walking body, or a follow camera for the body it follows: the stick, of length 1, that walks
// it along the navigation mesh towards the active object of that name, as `stick` takes it; none
// when no path leads there); on a task marker .pathCorner (the next corner of the body's way to it,
// the one the trail shows; none while it is not the marker guided to) and .pin (the centre of its
// screen pin as drawn, pixels from the top left; none when no pin is drawn); any other name reads that
// field of the script in hand (`Dialogues.levelSelection.buttons`). Reading goes through the class registry
// only. Parsing is a pure function; checking names against the registry and evaluating need it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/value.h"
#include "engine/ui/layout.h"

namespace engine {
class Registry;
class World;
} // namespace engine

namespace game::runner {

struct ExprStep {
    enum class Kind { Property, Member, Index, Child, Param, StickToward };
    Kind kind;
    std::string name; // property, field, parameter or object name
    int index = 0;    // for Index and Child
};

struct Expr {
    enum class Head { Member, Find, DeviceLastOpened };
    Head head = Head::Member;
    std::string className; // Member: the class, the member its static or field
    std::string member;
    std::string findName; // Find: the object name
    std::vector<ExprStep> steps;
    std::string text; // as written
};

struct ExprParse {
    std::optional<Expr> expr;
    std::size_t length = 0; // characters taken from the start of the text
    std::string error;      // when there is no expression
};

// Reads one expression from the start of `text` (it ends at the first blank outside parentheses).
ExprParse parseExpr(std::string_view text);

// "" when every name the expression starts with is known to the registry; otherwise why not.
std::string checkExpr(const Expr& expr, const engine::Registry& registry);

// Thrown by evaluate when the expression cannot be read in this state of the game (an index past
// the end, `.text` of an object without a label).
struct EvalError {
    std::string message;
};

// The expression's value now. A step from none gives none.
// `view` is the view that screen places are measured on.
engine::Value evaluate(const Expr& expr, engine::World& world, const engine::Registry& registry,
                       const engine::UiView& view = {});
// The value that the steps give from `start` (the rest of an expression whose head is read already).
engine::Value evaluateSteps(engine::Value start, const std::vector<ExprStep>& steps,
                            const engine::Registry& registry, const engine::UiView& view = {});

// The first live instance of a registered script class (scripts in the order they were added),
// or none.
engine::Component* liveInstance(engine::World& world, const engine::Registry& registry,
                                std::string_view className);

} // namespace game::runner
