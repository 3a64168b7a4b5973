// Expressions: parsing (pure), checking names against the registry, evaluating on the live world.
//
// Sections: parsing · checking · evaluating
#include "app/runner/expr.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "engine/core/world.h"
#include "engine/media/animator.h"
#include "engine/media/audio_source.h"
#include "engine/media/particles.h"
#include "engine/motion/character_controller.h"
#include "engine/motion/follow_camera.h"
#include "engine/motion/navigation.h"
#include "engine/motion/path_guide.h"
#include "engine/motion/shown_camera.h"
#include "engine/scene/binder.h"
#include "engine/services/device.h"
#include "engine/ui/screen_pin.h"
#include "engine/ui/ui.h"

namespace game::runner {

// --- parsing -------------------------------------------------------------------------------------

namespace {

// Turns expression text into a head and a list of steps, then reads that chain on the running
// game. parseExpr works on text alone, checkExpr looks up only the names of a Member head, and
// evaluate reads the head into a Value that evaluateSteps replaces step after step. Parse and
// check problems come back as text, while a failed reading is thrown as EvalError. The table below
// decides at parse time which names after the head are built-in, so a script field with one of
// these names is not reached by a later step. Each entry needs its own branch in property().
constexpr std::array kProperties{"active", "activeSelf",     "localPosition", "position", "localEuler",
                                 "text",   "fill",           "enabled",       "parent",   "playing",
                                 "count",  "screenPosition", "screenRect",    "state",    "pathCorner",
                                 "pin",    "screenCover"};

bool isProperty(std::string_view name) {
    for (const char* p : kProperties)
        if (name == p) return true;
    return false;
}

// ASCII only and independent of the locale, so an accented letter ends an identifier.
bool isIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isIdentChar(char c) {
    return isIdentStart(c) || (c >= '0' && c <= '9');
}
// Blanks end an expression, which lets a command put more words after it on the same line.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A cursor over the text. Except for index(), a read that fails leaves the position where it was,
// so the caller can try another form or quote the rest in a message. It holds a view, so the text
// must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    // A blank counts as the end here, but nameInParens does not look at blanks, so `find(Main
    // Canvas)` keeps its space.
    bool atEnd() const { return pos_ >= text_.size() || isBlank(text_[pos_]); }
    // Past the end this gives '\0', which equals none of the characters the parser asks for, so
    // take() needs no length test of its own.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    bool take(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }
    bool takeWord(std::string_view word) {
        // substr clips at the end of the text, so a remainder shorter than the word simply
        // compares unequal.
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }
    std::string ident() {
        const std::size_t start = pos_;
        // An empty result means no identifier starts here; a digit may follow the first character
        // but not be it.
        if (!isIdentStart(peek())) return {};
        while (pos_ < text_.size() && isIdentChar(text_[pos_])) ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }
    // A whole number from 0 to the largest int.
    std::optional<int> index() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        int value = 0;
        // from_chars reports overflow instead of wrapping: 2147483647 is read, 2147483648 gives
        // nullopt. A sign is not a digit, so `[-1]` fails as well, and evaluation can rely on an
        // index of at least 0.
        const auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, value);
        if (start == pos_ || ec != std::errc()) return std::nullopt;
        (void)end;
        return value;
    }
    // Text up to the next ')' (not taken), non-empty, without line breaks.
    std::optional<std::string> nameInParens() {
        // The first ')' closes the name, so a name cannot hold one: `find(A(1))` reads the name
        // `A(1` and then stops at the second ')' as unexpected.
        const std::size_t close = text_.find(')', pos_);
        if (close == std::string_view::npos || close == pos_) return std::nullopt;
        std::string name(text_.substr(pos_, close - pos_));
        if (name.find('\n') != std::string::npos) return std::nullopt;
        // Stops on the ')' rather than after it; each caller takes it with take(')').
        pos_ = close;
        return name;
    }
    std::size_t pos() const { return pos_; }
    // At most 24 characters, to keep error messages short.
    std::string rest() const { return std::string(text_.substr(pos_, 24)); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Leaves expr empty and length 0, which is how a caller tells a failure from a result.
ExprParse failed(std::string message) {
    ExprParse p;
    p.error = std::move(message);
    return p;
}

} // namespace

// For `TaskTrigger.taskIndication[3].position` the head is the class and its member, the steps are
// Index 3 and Property position, and length is 38. Text after the first blank is not examined; the
// caller goes on from length.
ExprParse parseExpr(std::string_view text) {
    Reader r(text);
    Expr e;
    // The word includes the parenthesis, so a class whose name merely begins with "find" still
    // goes to the branch below.
    if (r.takeWord("find(")) {
        auto name = r.nameInParens();
        if (!name || !r.take(')')) return failed("find( needs an object name and a closing ')'");
        e.head = Expr::Head::Find;
        e.findName = std::move(*name);
    } else {
        e.className = r.ident();
        if (e.className.empty())
            return failed("expected an expression (Class.field, find(NAME) or Device.lastOpened) at '" +
                          r.rest() + "'");
        if (!r.take('.')) return failed("expected '.' and a field or static after '" + e.className + "'");
        e.member = r.ident();
        if (e.member.empty()) return failed("expected a field or static name after '" + e.className + ".'");
        // Device is a reserved head: it is decided here, before any registry lookup, so a
        // registered class of that name cannot be read through it.
        if (e.className == "Device") {
            if (e.member != "lastOpened") return failed("Device has only lastOpened, not '" + e.member + "'");
            e.head = Expr::Head::DeviceLastOpened;
        }
    }
    while (!r.atEnd()) {
        if (r.take('[')) {
            auto i = r.index();
            if (!i || !r.take(']')) return failed("[ needs a whole number and a closing ']'");
            e.steps.push_back({ExprStep::Kind::Index, {}, *i});
        } else if (r.take('.')) {
            std::string name = r.ident();
            if (name.empty())
                return failed("expected a property or field name after '.' at '" + r.rest() + "'");
            // The parenthesis is part of the test: `.child` without one falls through to the last
            // branch and is read as a script field. The same goes for param and stickToward.
            if (name == "child" && r.take('(')) {
                auto i = r.index();
                if (!i || !r.take(')')) return failed(".child( needs a whole number and a closing ')'");
                e.steps.push_back({ExprStep::Kind::Child, {}, *i});
            } else if (name == "param" && r.take('(')) {
                auto p = r.nameInParens();
                if (!p || !r.take(')')) return failed(".param( needs a parameter name and a closing ')'");
                e.steps.push_back({ExprStep::Kind::Param, std::move(*p), 0});
            } else if (name == "stickToward" && r.take('(')) {
                auto o = r.nameInParens();
                if (!o || !r.take(')')) return failed(".stickToward( needs an object name and a closing ')'");
                e.steps.push_back({ExprStep::Kind::StickToward, std::move(*o), 0});
            } else {
                // The kind is settled before the name is moved into the step.
                const auto kind = isProperty(name) ? ExprStep::Kind::Property : ExprStep::Kind::Member;
                e.steps.push_back({kind, std::move(name), 0});
            }
        } else {
            return failed("unexpected '" + r.rest() + "' in an expression");
        }
        // Tested after the push, so 64 steps pass and the 65th is refused.
        if (e.steps.size() > 64) return failed("an expression has at most 64 steps");
    }
    // Keeps only the part that was read, without whatever follows the blank.
    e.text = std::string(text.substr(0, r.pos()));
    ExprParse p;
    p.length = r.pos();
    p.expr = std::move(e);
    return p;
}

// --- checking ------------------------------------------------------------------------------------

std::string checkExpr(const Expr& expr, const engine::Registry& registry) {
    // Only a Member head names something the registry knows in advance. Steps are not checked,
    // because which fields they can reach depends on the value in hand at run time.
    if (expr.head != Expr::Head::Member) return "";
    const engine::ClassInfo* info = registry.find(expr.className);
    if (!info) return "no class named '" + expr.className + "'";
    // Being declared is enough; no instance has to be live for the check to pass.
    if (info->staticValue(expr.member) || info->field(expr.member)) return "";
    return "class " + expr.className + " has no field or static named '" + expr.member + "'";
}

// --- evaluating ----------------------------------------------------------------------------------

engine::Component* liveInstance(engine::World& world, const engine::Registry& registry,
                                std::string_view className) {
    // Null means either an unknown class or no live instance, so a caller that must tell these
    // apart looks the class up first, as evaluate does.
    const engine::ClassInfo* info = registry.find(className);
    if (!info) return nullptr;
    for (engine::Script* s : world.scripts())
        if (!s->object().destroyed() && info->isInstance(*s)) return s;
    return nullptr;
}

namespace {

// Being noreturn lets property() and member() end in a call to it without a return value.
[[noreturn]] void fail(std::string message) {
    throw EvalError{std::move(message)};
}

// A component stands for the object it sits on. A component reference must not be null here, since
// it is dereferenced; evaluateSteps turns null references into none before each step.
engine::SceneObject* objectOf(const engine::Value& v) {
    if (v.is<engine::SceneObject*>()) return v.as<engine::SceneObject*>();
    if (v.is<engine::Component*>()) return &v.as<engine::Component*>()->object();
    return nullptr;
}

// The component of type T that a value stands for: itself, or the first one on its object.
template <class T> T* componentOf(const engine::Value& v) {
    // A component of another type is no failure: the search goes on to its object, so `.text` also
    // works from a script that sits beside the label.
    if (v.is<engine::Component*>())
        if (auto* t = dynamic_cast<T*>(v.as<engine::Component*>())) return t;
    engine::SceneObject* o = objectOf(v);
    return o ? o->get<T>() : nullptr;
}

// `what` is the step as the user writes it, such as ".position", and opens the error message.
engine::SceneObject& needObject(const engine::Value& v, const std::string& what) {
    engine::SceneObject* o = objectOf(v);
    if (!o) fail(what + " needs an object");
    return *o;
}

engine::Value property(const engine::Value& v, const std::string& name, const engine::UiView& view) {
    // Comes before the other names because it is the one property that also accepts an array. For
    // an object it counts the children as childCount gives them.
    if (name == "count") {
        if (v.is<engine::ValueList>()) return static_cast<int>(v.as<engine::ValueList>().size());
        if (engine::SceneObject* o = objectOf(v)) return static_cast<int>(o->childCount());
        fail(".count needs an array or an object");
    }
    const std::string what = "." + name;
    if (name == "active") return needObject(v, what).activeInHierarchy();
    if (name == "activeSelf") return needObject(v, what).activeSelf();
    if (name == "localPosition") return needObject(v, what).localPosition();
    if (name == "position") return needObject(v, what).position();
    if (name == "localEuler") return needObject(v, what).localEulerAngles();
    // A null parent is passed on as it is; evaluateSteps turns it into none.
    if (name == "parent") return needObject(v, what).parent();
    if (name == "screenPosition") {
        engine::SceneObject& o = needObject(v, what);
        const engine::SceneObject* camera = engine::shownCamera(o.world());
        // Having no camera is an error, while a position that viewPoint cannot place on the view
        // gives none, so `expect` can tell the two apart.
        if (!camera) fail(".screenPosition needs a camera on, and none is");
        const auto at = engine::viewPoint(*camera, o.position(), view.size);
        return at ? engine::Value{*at} : engine::Value{};
    }
    if (name == "screenCover") {
        engine::SceneObject& o = needObject(v, what);
        const engine::SceneObject* camera = engine::shownCamera(o.world());
        if (!camera) fail(".screenCover needs a camera on, and none is");
        // Passes width over height, 1280x720 giving about 1.78. The height is taken as at least 1,
        // so an empty view does not divide by zero.
        return engine::viewCover(*camera, o, view.size.x / std::max(view.size.y, 1.0f));
    }
    if (name == "screenRect") {
        engine::SceneObject& o = needObject(v, what);
        const auto place = engine::placeUiObject(o, view);
        if (!place) fail(".screenRect needs a UI object; " + o.path() + " is on no canvas");
        const engine::PixelRect r = place->bounds();
        // The four numbers are the corner and then the size, not two corners.
        return glm::vec4{r.min.x, r.min.y, r.size().x, r.size().y};
    }
    if (name == "pathCorner" || name == "pin") {
        engine::SceneObject& o = needObject(v, what);
        // Both properties begin at the pin on the object itself; its children are not searched.
        const auto* pin = o.get<engine::ScreenPin>();
        if (!pin)
            fail(what + " needs a task marker (an object with a screen pin); " + o.path() + " is not one");
        if (name == "pin") {
            const auto shown = engine::shownPin(*pin, o.world(), engine::layoutScreen(o.world(), view));
            return shown ? engine::Value{shown->place.at} : engine::Value{};
        }
        engine::PathGuide* route = pin->route.get();
        // Without a guide, or a body for it to lead, there is no way to plan from, so the answer
        // is none rather than an error.
        if (!route || !route->body()) return engine::Value{};
        if (route->goal.get() == &o) {
            // The guide leads to this marker, so its own route answers. refresh comes before
            // nextCorner, so that the corner is taken from the route as that call leaves it.
            route->refresh();
            const auto corner = route->nextCorner();
            return corner ? engine::Value{*corner} : engine::Value{};
        }
        // A marker the guide does not lead to just now: the same corner of a way planned for it.
        const engine::Vec3 from = route->body()->position();
        const std::vector<engine::Vec3> path = o.world().navigation().findPath(from, o.position());
        // The empty path is sorted out first, so nextCornerIndex is asked only about a path that
        // has corners to index.
        return path.empty() ? engine::Value{} : engine::Value{path[engine::nextCornerIndex(path, from)]};
    }
    if (name == "text") {
        if (auto* t = componentOf<engine::Text>(v)) return t->shownText();
        // needObject runs while the message is being built, so a value that is no object at all,
        // such as a number, fails with ".text needs an object" instead. The branches below work
        // alike.
        fail(".text needs a text label; " + needObject(v, what).path() + " has none");
    }
    if (name == "fill") {
        if (auto* i = componentOf<engine::Image>(v)) return i->fillAmount();
        fail(".fill needs an image; " + needObject(v, what).path() + " has none");
    }
    if (name == "playing") {
        // The audio source is asked first, so an object that has both answers for its sound and
        // not for its particles.
        if (auto* a = componentOf<engine::AudioSource>(v)) return a->isPlaying();
        if (auto* p = componentOf<engine::ParticleSystem>(v)) return p->isPlaying();
        fail(".playing needs an audio source or a particle system; " + needObject(v, what).path() +
             " has none");
    }
    if (name == "state") {
        if (auto* a = componentOf<engine::Animator>(v)) return std::string(a->state());
        fail(".state needs an animator; " + needObject(v, what).path() + " has none");
    }
    if (name == "enabled") {
        // A component answers for itself, whatever its type. Only a value that is an object goes
        // on to look for a button and then for an image.
        if (v.is<engine::Component*>()) return v.as<engine::Component*>()->enabled();
        if (auto* b = componentOf<engine::Button>(v)) return b->enabled();
        if (auto* i = componentOf<engine::Image>(v)) return i->enabled();
        fail(".enabled of an object needs a button or an image; " + needObject(v, what).path() +
             " has neither");
    }
    // Reached only when kProperties holds a name that has no branch above.
    fail("unknown property ." + name);
}

// A component in hand is searched alone, with no fallback to its neighbours on the object. An
// object is searched through its components in order, and the first registered one with such a
// field answers.
engine::Value member(const engine::Value& v, const std::string& name, const engine::Registry& registry) {
    if (v.is<engine::Component*>()) {
        engine::Component& c = *v.as<engine::Component*>();
        if (const engine::ClassInfo* info = registry.classOf(c))
            if (const engine::FieldInfo* f = info->field(name)) return f->get(c);
        fail(c.object().path() + " has no field '" + name + "' on that component");
    }
    if (engine::SceneObject* o = objectOf(v)) {
        for (const auto& c : o->components())
            if (const engine::ClassInfo* info = registry.classOf(*c))
                if (const engine::FieldInfo* f = info->field(name)) return f->get(*c);
        fail(o->path() + " has no component with a field '" + name + "'");
    }
    fail("." + name + " needs a script or an object");
}

// The stick that walks `body` towards `goal` along the navigation mesh: towards the first corner of
// the path it does not stand at already, past the last one towards the goal itself. The path starts
// on the mesh nearest the body, so a body pushed off the mesh (into a corner the mesh keeps clear of)
// heads back onto it first.
engine::Value stickToward(engine::ThirdPersonController& body, const engine::SceneObject& goal) {
    const engine::Vec3 from = body.object().position(), to = goal.position();
    const std::vector<engine::Vec3> path = body.object().world().navigation().findPath(from, to);
    // No way to the goal reads as none, which is a state a script can test for and not an error.
    if (path.empty()) return {};
    // Measured on the ground plane, so a corner that differs from the body only in height counts
    // as reached.
    constexpr float kCornerReach = 0.3f;
    engine::Vec3 aim = to;
    // The last corner is left out because the goal itself takes its place. With corners 0, 2 and 5
    // units away, the first is passed over and the second becomes the aim.
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        if (glm::length(glm::vec2(path[i].x - from.x, path[i].z - from.z)) >= kCornerReach) {
            aim = path[i];
            break;
        }
    const glm::vec2 stick = body.stickToward(aim);
    const float length = glm::length(stick);
    // Scaled to length 1, except that a zero stick is returned as it is, since dividing it by its
    // length would give NaN.
    return length > 0.0f ? stick / length : stick;
}

} // namespace

// Starts from none, which stays the result when the head finds nothing to read, so the steps then
// give none too. Names are tested again here, so calling checkExpr first is not required.
engine::Value evaluate(const Expr& expr, engine::World& world, const engine::Registry& registry,
                       const engine::UiView& view) {
    engine::Value v;
    switch (expr.head) {
    case Expr::Head::Find:
        v = world.find(expr.findName);
        // A null object pointer would be a value of its own, so it is replaced by a real none.
        if (!v.as<engine::SceneObject*>()) v = engine::Value{};
        break;
    case Expr::Head::DeviceLastOpened:
        v = world.device().lastOpened();
        break;
    case Expr::Head::Member: {
        const engine::ClassInfo* info = registry.find(expr.className);
        if (!info) fail("no class named '" + expr.className + "'");
        // A static hides a field of the same name, and it can be read with no instance in the
        // scene.
        if (const engine::StaticInfo* s = info->staticValue(expr.member)) {
            v = s->get();
        } else if (const engine::FieldInfo* f = info->field(expr.member)) {
            // With no live instance v stays none: `Dialogues.levelCompleted.active` then reads as
            // none instead of failing.
            if (engine::Component* c = liveInstance(world, registry, expr.className)) v = f->get(*c);
        } else {
            fail("class " + expr.className + " has no field or static named '" + expr.member + "'");
        }
        break;
    }
    }
    return evaluateSteps(std::move(v), expr.steps, registry, view);
}

// Each step reads v and replaces it, so the type in hand can change along the way, say from array
// to object to position.
engine::Value evaluateSteps(engine::Value v, const std::vector<ExprStep>& steps,
                            const engine::Registry& registry, const engine::UiView& view) {
    for (const ExprStep& step : steps) {
        // A reference that names nothing reads as none, and so does every step after it.
        if (v.is<engine::SceneObject*>() && !v.as<engine::SceneObject*>()) v = engine::Value{};
        if (v.is<engine::Component*>() && !v.as<engine::Component*>()) v = engine::Value{};
        // Leaves before the step is looked at, so a step that would otherwise fail, such as an
        // index into something that is no array, raises no error on none.
        if (v.none()) return v;
        switch (step.kind) {
        case ExprStep::Kind::Property:
            v = property(v, step.name, view);
            break;
        case ExprStep::Kind::Member:
            v = member(v, step.name, registry);
            break;
        case ExprStep::Kind::Index: {
            if (!v.is<engine::ValueList>()) fail("[" + std::to_string(step.index) + "] needs an array");
            const auto& list = v.as<engine::ValueList>();
            // The cast relies on the index being at least 0, as the parser makes it. With 3
            // entries [2] is read and [3] fails.
            if (static_cast<std::size_t>(step.index) >= list.size())
                fail("[" + std::to_string(step.index) + "] is past the end of an array of " +
                     std::to_string(list.size()));
            // Copied out first because list refers into v: assigning straight from it would
            // overwrite the array that the entry is being read from.
            engine::Value entry = list[static_cast<std::size_t>(step.index)];
            v = std::move(entry);
            break;
        }
        case ExprStep::Kind::Child: {
            engine::SceneObject& o = needObject(v, ".child()");
            if (static_cast<std::size_t>(step.index) >= o.childCount())
                fail(o.path() + " has " + std::to_string(o.childCount()) + " children, no child " +
                     std::to_string(step.index));
            v = &o.child(static_cast<std::size_t>(step.index));
            break;
        }
        case ExprStep::Kind::Param: {
            auto* animator = componentOf<engine::Animator>(v);
            if (!animator)
                fail(".param() needs an animator; " + needObject(v, ".param()").path() + " has none");
            // A bool parameter is looked for before a float one. A name that is neither gives
            // none, so a misspelt parameter raises no error.
            if (auto b = animator->boolParameter(step.name))
                v = *b;
            else if (auto f = animator->floatParameter(step.name))
                v = *f;
            else
                v = engine::Value{};
            break;
        }
        case ExprStep::Kind::StickToward: {
            // A follow camera stands for the body it follows (an outfit shown in its target's place).
            engine::ThirdPersonController* body = componentOf<engine::ThirdPersonController>(v);
            // A camera overrides any body found above, even with null when it follows nothing;
            // that case then ends in the failure below.
            if (auto* camera = componentOf<engine::FollowCamera>(v))
                body =
                    camera->followed() ? camera->followed()->get<engine::ThirdPersonController>() : nullptr;
            if (!body)
                fail(".stickToward() needs a walking body or a camera that follows one; " +
                     needObject(v, ".stickToward()").path() + " is neither");
            // A missing goal gives none, just as an unreachable one does.
            const engine::SceneObject* goal = body->object().world().find(step.name);
            v = goal ? stickToward(*body, *goal) : engine::Value{};
            break;
        }
        }
    }
    // The test at the top of the loop does not see the last step's result, nor a start value
    // without steps, so it is repeated here and callers never get a null reference.
    if (v.is<engine::SceneObject*>() && !v.as<engine::SceneObject*>()) v = engine::Value{};
    if (v.is<engine::Component*>() && !v.as<engine::Component*>()) v = engine::Value{};
    return v;
}

} // namespace game::runner
