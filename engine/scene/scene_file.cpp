// Scene files: the one place that reads JSON. A file goes through three steps, and nothing is
// created before the last one starts:
//   1. text    -> JSON           (size, nesting, syntax with line and column)
//   2. JSON    -> plan           (objects with templates expanded, components by registered class)
//   3. plan    -> checked plan   (every setting converted by its registered kind and tried on a
//                                 detached instance; references and button bindings resolved against
//                                 the plan, so forward references are normal)
// Building then creates every object and component, sets the plain settings, and only after that
// sets the references and the button bindings.
//
// Sections: messages · reading text · plan · templates and objects · settings · bindings · building ·
// public entry points · scene list
#include "engine/scene/scene_file.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/scene/binder.h"
#include "engine/services/paths.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;
using Limits = SceneFileLimits;

// --- messages ------------------------------------------------------------------------------------

[[noreturn]] void fail(std::string message) {
    throw SceneLoadError(std::move(message));
}

std::string quote(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// "a string", "an object", ... for "found ..." in messages.
std::string found(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::string:
        return "a text";
    case Json::value_t::array:
        return "an array of " + std::to_string(j.size());
    case Json::value_t::object:
        return "an object";
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    default:
        return "something else";
    }
}

std::string expectedKind(FieldKind kind, const std::string& target) {
    switch (kind) {
    case FieldKind::Bool:
        return "true or false";
    case FieldKind::Int:
        return "an integer";
    case FieldKind::Float:
        return "a number";
    case FieldKind::Text:
        return "a text";
    case FieldKind::Vector2:
        return "2 numbers [x, y]";
    case FieldKind::Vector3:
        return "3 numbers [x, y, z]";
    case FieldKind::Vector4:
        return "4 numbers [x, y, z, w]";
    case FieldKind::Object:
        return "an object path or null";
    case FieldKind::Component:
    case FieldKind::Script:
        return "a path to an object with a " + target + ", or null";
    case FieldKind::Calls:
        return "an array of bindings";
    }
    return "a value";
}

// --- reading text --------------------------------------------------------------------------------

// Rejects, with the place it starts, what the parser would refuse without one: nesting deeper than
// the limit (before the parser's own recursion sees it) and a number too large for any float (the
// parser names only the number). A number's field is the key before it.
void checkText(std::string_view text, const std::string& file, int maxNesting) {
    int depth = 0;
    int line = 1;
    std::size_t lineStart = 0;
    // `lastText` is the last string read and becomes `key` at the next colon. The key then stays
    // until another colon, so in "position": [0, 1e999] the second number is still reported under
    // field 'position'.
    std::string_view lastText, key;
    const std::size_t n = text.size();
    // Columns count from 1 and in bytes: a character right at `lineStart` is column 1, and a
    // two-byte UTF-8 letter before the spot moves it by two.
    auto place = [&](std::size_t at) {
        return file + ": line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) +
               ": ";
    };
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        } else if (c == '"') {
            const std::size_t start = i + 1;
            // A backslash skips the character after it, so an escaped quote does not end the
            // string. In a text that ends in a backslash `i` runs past `n`, hence the std::min
            // below: with three bytes (quote, a, backslash) `i` reaches 4 and the string is cut at
            // 3.
            for (++i; i < n && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            lastText = text.substr(start, std::min(i, n) - start);
        } else if (c == ':') {
            key = lastText;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            // Takes a run of characters that numbers are made of, without checking their order:
            // 1-2 is one run here, strtod reads its leading 1, and the parser refuses it later.
            std::size_t end = i;
            while (end < n && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-' ||
                               text[end] == '+' || text[end] == '.' || text[end] == 'e' || text[end] == 'E'))
                ++end;
            const std::string number(text.substr(i, end - i));
            // strtod gives infinity beyond the range of a double, so 1e999 stops here. 1e39
            // passes, since a double holds it, and is refused by readFloat where the setting is a
            // float.
            if (std::isinf(std::strtod(number.c_str(), nullptr)))
                fail(place(i) + (key.empty() ? "" : "field " + quote(key) + ": ") + "the number " + number +
                     " is too large");
            i = end - 1;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i + 1 < n && text[i + 1] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            // Starts two characters on, so the star of the opening mark cannot serve as the
            // closing one too. The loop stops on the closing star; the ++i after it moves to the
            // slash, and the outer loop moves past that.
            for (i += 2; i + 1 < n && !(text[i] == '*' && text[i + 1] == '/'); ++i)
                if (text[i] == '\n') {
                    ++line;
                    lineStart = i + 1;
                }
            ++i;
        } else if (c == '[' || c == '{') {
            // The root's own bracket is level 1, so `maxNesting` levels pass and the bracket that
            // opens one more is reported.
            if (++depth > maxNesting)
                fail(place(i) + "nested deeper than " + std::to_string(maxNesting) + " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

Json parseText(std::string_view text, const std::string& file, std::size_t maxBytes) {
    if (text.size() > maxBytes)
        fail(file + ": larger than " + std::to_string(maxBytes / 1024) + " KiB (" +
             std::to_string(text.size()) + " bytes)");
    checkText(text, file, Limits::maxNesting);
    try {
        return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                           /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
        std::string what = e.what();
        const auto at = what.find(" at line ");
        if (at != std::string::npos)
            what = what.substr(at + 4);
        else if (const auto bracket = what.find("] "); bracket != std::string::npos)
            what = what.substr(bracket + 2);
        fail(file + ": " + what);
    } catch (const Json::exception& e) {
        fail(file + ": " + e.what());
    }
}

std::string readFile(const std::filesystem::path& file, std::size_t maxBytes) {
    // The error_code forms of status and file_size report through `ec` instead of throwing
    // filesystem_error, which the validate functions do not catch.
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) fail(file.string() + ": cannot be read (no such file)");
    if (std::filesystem::is_directory(status)) fail(file.string() + ": cannot be read (it is a folder)");
    // A pipe or device has no size to test against the limit, and reading one could wait without
    // end.
    if (!std::filesystem::is_regular_file(status))
        fail(file.string() + ": cannot be read (it is not a regular file)");
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) fail(file.string() + ": cannot be read (" + ec.message() + ")");
    if (size > maxBytes)
        fail(file.string() + ": larger than " + std::to_string(maxBytes / 1024) + " KiB (" +
             std::to_string(size) + " bytes)");
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(file.string() + ": cannot be read");
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // gcount is what was really read. A file that shrank after file_size gives a shorter text
    // instead of one padded with zero bytes; what was added to a growing file is left out.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// --- plan ----------------------------------------------------------------------------------------

struct PlanObject;
struct PlanComponent;

// What a reference names: an object, and for a component or script reference its component.
struct PlanTarget {
    const PlanObject* object = nullptr; // none: null
    // Points into the object's `components` vector. This holds because planComponents finishes the
    // lists during plan(), and check(), which makes these targets, adds no component.
    const PlanComponent* component = nullptr;
};

// One setting of a component, converted. References keep their targets in the plan until building.
struct PlanValue {
    const FieldInfo* field = nullptr;
    Value value;                     // plain settings
    std::vector<PlanTarget> targets; // references: one per entry
};

struct PlanBinding {
    const FieldInfo* field = nullptr; // the list of calls it joins
    PlanTarget target;
    const ClassInfo* cls = nullptr;
    const MethodInfo* method = nullptr;
    std::optional<int> argument;
};

// A component to be made: planComponents gathers its entries in `layers`, checkComponent turns
// them into `values`, `calls` and `enabled`, and create and link apply those to `built`.
struct PlanComponent {
    const ClassInfo* cls = nullptr;
    std::vector<const Json*> layers; // its entries, the winning one first (an instance over its template)
    std::size_t lastLayer = 0;       // the object layer that added or last overrode it
    std::optional<bool> enabled;
    std::vector<PlanValue> values;
    std::vector<PlanBinding> calls;
    Component* built = nullptr;
};

// A node of the planned tree, with templates already expanded. Nodes live behind unique_ptr, so
// their addresses and names stay put while `children` grows; `parent`, the name tables and the
// targets rely on that.
struct PlanObject {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    Vec3 position{0.0f};
    Vec3 euler{0.0f};
    Vec3 scale{1.0f};
    PlanObject* parent = nullptr;
    std::vector<PlanComponent> components;
    std::vector<std::unique_ptr<PlanObject>> children;
    // Children by name; none for a name that more than one child has, which no path may pass through.
    std::unordered_map<std::string_view, const PlanObject*> childByName;
    SceneObject* built = nullptr;

    std::string path() const { return parent ? parent->path() + "/" + name : name; }
};

// Where a message points ("file: Canvas/Go: Button.onClick[0]: "). Made only when a message is, so
// that checking a large scene builds no text.
using Where = std::function<std::string()>;

// Runs plan, check and build once each, in that order, for one scene. plan makes the tree of
// PlanObjects, check converts settings and resolves paths against the finished tree, and build
// turns it into scene objects. A failure throws out of whichever step meets it, leaving the
// planner unfit for another run.
class Planner {
public:
    Planner(std::string file, const Registry& registry) : file_(std::move(file)), registry_(registry) {}

    void plan(const Json& root);
    void check();
    void build(Scene& scene);

private:
    // templates and objects
    std::unique_ptr<PlanObject> planObject(const Json& entry, PlanObject* parent, std::size_t index,
                                           int depth);
    void collectLayers(const Json& entry, std::vector<const Json*>& layers, const Where& where);
    void planComponents(PlanObject& o, const std::vector<const Json*>& layers);
    void index(PlanObject& o);
    // settings
    void checkObject(PlanObject& o);
    void checkComponent(PlanObject& o, PlanComponent& c);
    PlanValue convert(const PlanObject& o, const ClassInfo& cls, const FieldInfo& f, const Json& j,
                      const Where& where);
    Value convertPlain(const FieldInfo& f, const Json& j, const Where& where);
    PlanTarget convertReference(const PlanObject& o, const FieldInfo& f, const Json& j, const Where& where);
    void tryOnInstance(const ClassInfo& cls, const FieldInfo& f, const Value& v, const Where& where);
    std::string expected(const FieldInfo& f) const { return expectedKind(f.kind, registry_.targetName(f)); }
    // bindings
    void checkBindings(PlanObject& o, PlanComponent& c, const FieldInfo& f, const Json& j,
                       const Where& where);
    // building
    void create(Scene& scene, PlanObject& p, SceneObject* parent);
    void link(PlanObject& p);

    const PlanObject* resolve(const PlanObject& from, std::string_view path, bool& ambiguous) const;
    const PlanObject& target(const PlanObject& from, std::string_view path, const Where& where) const;
    // The first component of the object that `wanted` takes; `key` names the wanted class for the cache.
    const PlanComponent* componentOf(const PlanObject& o, const void* key,
                                     const std::function<bool(const Component&)>& wanted);
    Component& prototype(const ClassInfo& cls);
    void spend(std::size_t cost);
    std::string at(const PlanObject& o) const { return file_ + ": " + o.path() + ": "; }
    // The function returned keeps references to `o` and `cls` and a view of the field's name, so
    // it must not outlive them. The text is put together at the call, with the path `o` has by
    // then.
    Where setting(const PlanObject& o, const ClassInfo& cls, std::string_view field) const {
        return [this, &o, &cls, field] { return at(o) + cls.name + "." + std::string(field) + ": "; };
    }

    std::string file_;
    const Registry& registry_;
    std::unordered_map<std::string, const Json*> templates_;
    std::unordered_set<const Json*> expanding_; // templates being expanded above the object being planned
    std::vector<std::unique_ptr<PlanObject>> roots_;
    std::unordered_map<std::string_view, const PlanObject*> rootByName_;
    std::unordered_map<const ClassInfo*, std::unique_ptr<Component>> prototypes_;
    std::map<std::pair<const PlanObject*, const void*>, const PlanComponent*> found_;
    // Totals over the whole plan, counted after template expansion, because a small file whose
    // templates copy templates can grow into a huge scene.
    std::size_t objects_ = 0;
    std::size_t components_ = 0;
    std::size_t cost_ = 0;
};

// The amounts are rough sizes in bytes, such as 48 for a setting and 128 for a component, added up
// as the plan grows. The sum does not shrink, and going over the limit ends the load. The shift by
// 20 turns bytes into MiB for the message.
void Planner::spend(std::size_t cost) {
    cost_ += cost;
    if (cost_ > Limits::maxContentBytes)
        fail(file_ + ": more than " + std::to_string(Limits::maxContentBytes >> 20) +
             " MiB of content once templates are expanded");
}

// Made at first use and kept for the planner's life. Settings tried on it stay there, so it shows
// a class, not the state of one planned component. `make` is set for the classes that arrive here:
// planComponents refuses an entry without it.
Component& Planner::prototype(const ClassInfo& cls) {
    auto& slot = prototypes_[&cls];
    if (!slot) slot = cls.make();
    return *slot;
}

// A path from the scene root ("Canvas/Panel/Button"), or from the object that holds the setting when
// it starts with "./" or "../" (as templates need); "." and ".." count only there.
const PlanObject* Planner::resolve(const PlanObject& from, std::string_view path, bool& ambiguous) const {
    // Walks one name at a time; `at` is the object reached and `atRoot` means the scene root,
    // which has no object. From Canvas/Go, "../Panel" goes up to Canvas, then looks up Panel in
    // its childByName. From the root object Canvas, "../Other" climbs to the scene root and finds
    // the root Other.
    ambiguous = false;
    if (path.empty()) return nullptr;
    const bool relative = path == "." || path == ".." || path.starts_with("./") || path.starts_with("../");
    const PlanObject* at = relative ? &from : nullptr; // none: the scene root
    bool atRoot = !relative;
    while (true) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (relative && part == ".") {
        } else if (relative && part == "..") {
            if (atRoot) return nullptr;
            at = at->parent;
            atRoot = at == nullptr;
        } else {
            const auto& table = atRoot ? rootByName_ : at->childByName;
            const auto it = table.find(part);
            // A trailing or doubled slash ends here: it leaves an empty part, and planObject
            // accepts no empty name.
            if (it == table.end()) return nullptr;
            // A null entry stands for a shared name. Reporting it apart from a missing one lets
            // target ask for different names.
            ambiguous = it->second == nullptr;
            if (ambiguous) return nullptr;
            at = it->second;
            atRoot = false;
        }
        // For a path that ends on the scene root, such as ".." from a root object, `at` is null
        // here and the caller reads that as not found.
        if (slash == std::string_view::npos) return at;
        path = path.substr(slash + 1);
    }
}

// Returns an object or throws. resolve gives null for a shared name too, so `ambiguous` has to be
// tested first.
const PlanObject& Planner::target(const PlanObject& from, std::string_view path, const Where& where) const {
    bool ambiguous = false;
    const PlanObject* t = resolve(from, path, ambiguous);
    if (ambiguous) fail(where() + "more than one object at " + quote(path) + "; give them different names");
    if (!t) fail(where() + "no object at " + quote(path));
    return *t;
}

const PlanComponent* Planner::componentOf(const PlanObject& o, const void* key,
                                          const std::function<bool(const Component&)>& wanted) {
    // The key is a type_info for references and a ClassInfo for bindings. Those are addresses of
    // different objects, so the two uses share the map without mixing. A null entry records that
    // the object has no such component.
    const auto [it, fresh] = found_.try_emplace({&o, key}, nullptr);
    // No component exists yet, so the class is asked through its prototype. The test is a
    // dynamic_cast, so a component of a derived class also answers for its base, and the first one
    // in the object's order wins.
    if (fresh)
        for (const auto& c : o.components)
            if (!wanted || wanted(prototype(*c.cls))) {
                it->second = &c;
                break;
            }
    return it->second;
}

// --- templates and objects -----------------------------------------------------------------------

void Planner::plan(const Json& root) {
    if (!root.is_object()) fail(file_ + ": expected an object with \"objects\", found " + found(root));
    for (const auto& [key, value] : root.items())
        if (key != "objects" && key != "templates")
            fail(file_ + ": unknown key " + quote(key) + " (expected \"objects\" and \"templates\")");
    // Templates are noted before objects are planned, so their order in the file does not matter.
    // Their bodies are looked into when an object copies them; one that nothing copies is checked
    // for being an object and no further.
    if (const auto t = root.find("templates"); t != root.end()) {
        if (!t->is_object())
            fail(file_ + ": templates: expected an object of named templates, found " + found(*t));
        for (const auto& [name, body] : t->items()) {
            if (!body.is_object())
                fail(file_ + ": templates: " + quote(name) + ": expected an object, found " + found(body));
            templates_.emplace(name, &body);
        }
    }
    const auto objects = root.find("objects");
    if (objects == root.end()) fail(file_ + ": expected \"objects\", the array of root objects");
    if (!objects->is_array()) fail(file_ + ": objects: expected an array, found " + found(*objects));
    for (std::size_t i = 0; i < objects->size(); ++i)
        roots_.push_back(planObject((*objects)[i], nullptr, i, 1));
    for (const auto& r : roots_) {
        // emplace leaves an existing entry alone, so the second root of a name lands on the first
        // one's entry and sets it to null; a third finds it null and keeps it so. index does the
        // same for children.
        if (const auto [it, fresh] = rootByName_.emplace(r->name, r.get()); !fresh) it->second = nullptr;
        index(*r);
    }
}

void Planner::index(PlanObject& o) {
    for (const auto& c : o.children) {
        if (const auto [it, fresh] = o.childByName.emplace(c->name, c.get()); !fresh) it->second = nullptr;
        index(*c);
    }
}

// The entry's layers: the entry itself, then the template it copies, then that one's template...
void Planner::collectLayers(const Json& entry, std::vector<const Json*>& layers, const Where& where) {
    const Json* layer = &entry;
    while (true) {
        if (!layer->is_object()) fail(where() + "expected an object, found " + found(*layer));
        layers.push_back(layer);
        const auto t = layer->find("template");
        if (t == layer->end()) return;
        if (!t->is_string()) fail(where() + "template: expected a template name, found " + found(*t));
        const std::string& name = t->get_ref<const std::string&>();
        const auto body = templates_.find(name);
        if (body == templates_.end()) fail(where() + "unknown template " + quote(name));
        // Catches a chain that comes back to itself and also a template whose children copy it,
        // since its mark stays set while planObject plans those children.
        if (expanding_.contains(body->second)) fail(where() + "template " + quote(name) + " contains itself");
        // `layers` holds the entry plus the templates so far. With a limit of 2, a second template
        // is reached at size 2 and passes; a third comes at size 3 and fails.
        if (layers.size() > static_cast<std::size_t>(Limits::maxTemplateNesting))
            fail(where() + "templates nested deeper than " + std::to_string(Limits::maxTemplateNesting));
        expanding_.insert(body->second);
        layer = body->second;
    }
}

// The first layer with the key decides alone, so an instance's value replaces the template's whole
// value, not single numbers of a vector. A null counts as present and meets the caller's type
// check instead of falling back to the template.
const Json* lookup(const std::vector<const Json*>& layers, const char* key) {
    for (const Json* l : layers)
        if (const auto it = l->find(key); it != l->end()) return &*it;
    return nullptr;
}

float readFloat(const Json& e, const Where& where, const std::string& expected) {
    if (!e.is_number()) fail(where() + "expected " + expected + ", found " + found(e));
    const double d = e.get<double>();
    // Written as a negation so that a NaN would fail too. 1e39 fits a double but not a float,
    // whose largest value is about 3.4e38; it is refused rather than cast.
    if (!(std::abs(d) <= std::numeric_limits<float>::max()))
        fail(where() + "expected " + expected + " within the range of a float, found " + e.dump());
    return static_cast<float>(d);
}

Vec3 readVec3(const Json& j, const Where& where) {
    const std::string expected = "3 numbers [x, y, z]";
    if (!j.is_array() || j.size() != 3) fail(where() + "expected " + expected + ", found " + found(j));
    return {readFloat(j[0], where, expected), readFloat(j[1], where, expected),
            readFloat(j[2], where, expected)};
}

// Plans one object with its subtree: layers first, then name and own settings, components, and
// children by recursion. Messages about a child use the parent's path, so the name is settled
// before the children.
std::unique_ptr<PlanObject> Planner::planObject(const Json& entry, PlanObject* parent, std::size_t index,
                                                int depth) {
    // Before the object has a name, messages point at its place in the file.
    const Where place = [&] {
        return file_ + ": " + (parent ? parent->path() + "/children[" : "objects[") + std::to_string(index) +
               "]: ";
    };
    // Counted before work is done, and once per copy, so expansion stops at the limit instead of
    // after it.
    if (++objects_ > Limits::maxObjects)
        fail(file_ + ": more than " + std::to_string(Limits::maxObjects) +
             " objects once templates are expanded");
    // Also bounds the recursion of index, checkObject, create and link, which go as deep as the
    // tree.
    if (depth > Limits::maxObjectDepth)
        fail(place() + "objects nested deeper than " + std::to_string(Limits::maxObjectDepth));

    std::vector<const Json*> layers;
    collectLayers(entry, layers, place);
    static const std::unordered_set<std::string_view> keys = {
        "name", "tag", "active", "position", "rotation", "scale", "components", "children", "template"};
    for (const Json* l : layers)
        for (const auto& [key, value] : l->items())
            if (!keys.contains(key))
                fail(place() + "unknown key " + quote(key) +
                     " (an object has name, tag, active, position, rotation, scale, components, children, "
                     "template)");

    auto o = std::make_unique<PlanObject>();
    o->parent = parent;
    const Json* name = lookup(layers, "name");
    if (!name || !name->is_string() || name->get_ref<const std::string&>().empty())
        fail(place() + "name: expected a non-empty text, found " + (name ? found(*name) : "none"));
    o->name = name->get<std::string>();
    if (o->name.find('/') != std::string::npos)
        fail(place() + "name: " + quote(o->name) + " cannot contain '/', the path separator");
    // Usable from here on, as at() builds the path from the name just set. The functions it makes
    // refer to the local `o`, so they must not be kept after this call returns.
    const auto key = [&](const char* k) -> Where { return [&o, this, k] { return at(*o) + k + ": "; }; };
    if (const Json* tag = lookup(layers, "tag")) {
        if (!tag->is_string()) fail(key("tag")() + "expected a text, found " + found(*tag));
        o->tag = tag->get<std::string>();
    }
    if (const Json* active = lookup(layers, "active")) {
        if (!active->is_boolean()) fail(key("active")() + "expected true or false, found " + found(*active));
        o->active = active->get<bool>();
    }
    if (const Json* p = lookup(layers, "position")) o->position = readVec3(*p, key("position"));
    if (const Json* r = lookup(layers, "rotation")) o->euler = readVec3(*r, key("rotation"));
    if (const Json* s = lookup(layers, "scale")) o->scale = readVec3(*s, key("scale"));
    spend(256 + o->name.size() + o->tag.size());

    planComponents(*o, layers);

    // Children: the template's first, then the instance's, deepest template first.
    std::size_t childIndex = 0;
    // `childIndex` runs on across the layers: with two children from the template, the instance's
    // first own child is children[2] in messages. Children are added up and not merged by name, so
    // a child with a template child's name makes that name ambiguous.
    for (auto l = layers.rbegin(); l != layers.rend(); ++l) {
        const auto children = (*l)->find("children");
        if (children == (*l)->end()) continue;
        if (!children->is_array()) fail(key("children")() + "expected an array, found " + found(*children));
        for (const Json& child : *children)
            o->children.push_back(planObject(child, o.get(), childIndex++, depth + 1));
    }
    // Layer 0 is the entry itself and was not marked. The marks go once the children are done, so
    // that a sibling can copy the same template.
    for (std::size_t i = 1; i < layers.size(); ++i) expanding_.erase(layers[i]);
    return o;
}

void Planner::planComponents(PlanObject& o, const std::vector<const Json*>& layers) {
    std::size_t index = 0;
    // Counts down from the deepest template to the entry, which is layer 0, without the unsigned
    // `depth` wrapping inside the loop. Templates thus add their components first, and the
    // instance's follow or override.
    for (std::size_t depth = layers.size(); depth-- > 0;) {
        const Json& layer = *layers[depth];
        const auto list = layer.find("components");
        if (list == layer.end()) continue;
        if (!list->is_array()) fail(at(o) + "components: expected an array, found " + found(*list));
        // The components that layers below this one added, per class in order: an entry of a type that
        // a template already has sets its settings over the template's entry.
        struct Open {
            // Positions in `o.components`, not pointers, because new components pushed below may
            // move the vector.
            std::vector<std::size_t> components;
            std::size_t next = 0;
        };
        // Built before this layer is read, so two entries of one class in the same layer stay two
        // components. If a template has two of a class and the instance lists three, the first two
        // go over the template's in order and the third is new.
        std::unordered_map<const ClassInfo*, Open> open;
        for (std::size_t k = 0; k < o.components.size(); ++k)
            open[o.components[k].cls].components.push_back(k);
        for (const Json& entry : *list) {
            const std::size_t at_ = index++;
            const Where where = [&] { return at(o) + "components[" + std::to_string(at_) + "]: "; };
            if (!entry.is_object())
                fail(where() + "expected an object with a \"type\", found " + found(entry));
            const auto type = entry.find("type");
            if (type == entry.end() || !type->is_string())
                fail(where() + "type: expected the name of a component or script, found " +
                     (type == entry.end() ? std::string("none") : found(*type)));
            const std::string& name = type->get_ref<const std::string&>();
            const ClassInfo* cls = registry_.find(name);
            if (!cls) fail(where() + "unknown component or script " + quote(name));
            // Both are empty for a class that cannot be default-constructed, which Registry::add
            // still registers.
            if (!cls->addTo || !cls->make)
                fail(where() + quote(name) + " is not a component or script that a scene file can hold");
            if (const auto it = open.find(cls);
                it != open.end() && it->second.next < it->second.components.size()) {
                PlanComponent& merged = o.components[it->second.components[it->second.next++]];
                // Put in front because checkComponent lets the first layer with a key win.
                merged.layers.insert(merged.layers.begin(), &entry);
                merged.lastLayer = depth;
                continue;
            }
            if (++components_ > Limits::maxComponents)
                fail(file_ + ": more than " + std::to_string(Limits::maxComponents) +
                     " components once templates are expanded");
            spend(128);
            PlanComponent c;
            c.cls = cls;
            c.layers.push_back(&entry);
            c.lastLayer = depth;
            o.components.push_back(std::move(c));
        }
    }
}

// --- settings ------------------------------------------------------------------------------------

void Planner::check() {
    for (auto& r : roots_) checkObject(*r);
}

void Planner::checkObject(PlanObject& o) {
    for (auto& c : o.components) checkComponent(o, c);
    for (auto& child : o.children) checkObject(*child);
}

void Planner::checkComponent(PlanObject& o, PlanComponent& c) {
    const ClassInfo& cls = *c.cls;
    std::unordered_set<std::string_view> seen;
    for (const Json* layer : c.layers) {
        for (const auto& [key, value] : layer->items()) {
            // The winning layer comes first, so a key seen before is an overridden one. Its value
            // is skipped unchecked, and a list of calls is replaced as a whole, not extended.
            if (key == "type" || !seen.insert(key).second) continue;
            const Where where = setting(o, cls, key);
            const FieldInfo* f = cls.field(key);
            // A class that registers its own field named "enabled" gets the value there; otherwise
            // it is the component's switch.
            if (!f && key == "enabled") {
                if (!value.is_boolean()) fail(where() + "expected true or false, found " + found(value));
                c.enabled = value.get<bool>();
            } else if (!f) {
                fail(where() + "no field " + quote(key) + " on " + cls.name);
            } else if (f->kind == FieldKind::Calls) {
                checkBindings(o, c, *f, value, where);
            } else {
                c.values.push_back(convert(o, cls, *f, value, where));
            }
        }
    }
    // What the code relies on must be there even when the file leaves the field out.
    for (const auto& f : cls.fields) {
        if (seen.contains(f.name)) continue;
        const Where where = setting(o, cls, f.name);
        if (f.array && f.need.count > 0)
            fail(where() + "expected at least " + std::to_string(f.need.count) +
                 " entries, found none (not set)");
        if (!f.array && f.need.children > 0)
            fail(where() + "expected an object with at least " + std::to_string(f.need.children) +
                 " children, found none (not set)");
    }
}

// Splits the work of building: create sets the kinds that answer false, link those that answer
// true, once their targets exist.
bool isReference(FieldKind kind) {
    return kind == FieldKind::Object || kind == FieldKind::Component || kind == FieldKind::Script;
}

PlanValue Planner::convert(const PlanObject& o, const ClassInfo& cls, const FieldInfo& f, const Json& j,
                           const Where& where) {
    const bool reference = isReference(f.kind);
    PlanValue v;
    v.field = &f;
    if (!f.array) {
        spend(48);
        if (reference)
            v.targets.push_back(convertReference(o, f, j, where));
        else
            v.value = convertPlain(f, j, where);
    } else {
        if (!j.is_array())
            fail(where() + "expected an array (each entry " + expected(f) + "), found " + found(j));
        if (j.size() < static_cast<std::size_t>(f.need.count))
            fail(where() + "expected at least " + std::to_string(f.need.count) + " entries, found " +
                 std::to_string(j.size()));
        ValueList list;
        for (std::size_t i = 0; i < j.size(); ++i) {
            spend(48);
            const Where entry = [&] {
                // Drops the closing ": " (2 characters) and puts the index in: "walkModels: "
                // becomes "walkModels[1]: ".
                const std::string w = where();
                return w.substr(0, w.size() - 2) + "[" + std::to_string(i) + "]: ";
            };
            if (reference)
                v.targets.push_back(convertReference(o, f, j[i], entry));
            else
                list.push_back(convertPlain(f, j[i], entry));
        }
        if (!reference) v.value = std::move(list);
    }
    // The array is tried whole, so a refusal names the field and not an entry. References are not
    // tried, since there is no object yet to hand to the setter.
    if (!reference) tryOnInstance(cls, f, v.value, where);
    return v;
}

Value Planner::convertPlain(const FieldInfo& f, const Json& j, const Where& where) {
    const auto vector = [&](int n) {
        if (!j.is_array() || j.size() != static_cast<std::size_t>(n))
            fail(where() + "expected " + expected(f) + ", found " + found(j));
        glm::vec4 v(0.0f);
        for (int i = 0; i < n; ++i) v[i] = readFloat(j[static_cast<std::size_t>(i)], where, expected(f));
        return v;
    };
    switch (f.kind) {
    case FieldKind::Bool:
        if (!j.is_boolean()) break;
        return Value(j.get<bool>());
    case FieldKind::Int: {
        // A number with a point or exponent, such as 3.0, is held as a float and is refused.
        if (!j.is_number_integer()) break; // unsigned integers too
        // Tested in the width JSON holds, because get<int> casts without a check: 3000000000
        // exceeds 2147483647 and is refused instead of turning negative. The signed and unsigned
        // cases are apart so that no comparison mixes the two.
        const bool fits =
            j.is_number_unsigned()
                ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                : (j.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                   j.get<std::int64_t>() <= std::numeric_limits<int>::max());
        if (!fits) fail(where() + "expected an integer within 32 bits, found " + j.dump());
        return Value(j.get<int>());
    }
    case FieldKind::Float:
        if (!j.is_number()) break;
        return Value(readFloat(j, where, expected(f)));
    case FieldKind::Text:
        if (!j.is_string()) break;
        spend(j.get_ref<const std::string&>().size());
        return Value(j.get<std::string>());
    case FieldKind::Vector2:
        return Value(glm::vec2(vector(2)));
    case FieldKind::Vector3:
        return Value(Vec3(vector(3)));
    case FieldKind::Vector4:
        return Value(vector(4));
    default:
        break;
    }
    fail(where() + "expected " + expected(f) + ", found " + found(j));
}

PlanTarget Planner::convertReference(const PlanObject& o, const FieldInfo& f, const Json& j,
                                     const Where& where) {
    // Null is a valid way to leave a reference unset, except where the code counts on the object's
    // children; the empty target becomes a null reference in link.
    if (j.is_null()) {
        if (f.need.children > 0)
            fail(where() + "expected an object with at least " + std::to_string(f.need.children) +
                 " children, found null");
        return {};
    }
    if (!j.is_string()) fail(where() + "expected " + expected(f) + ", found " + found(j));
    const std::string& path = j.get_ref<const std::string&>();
    spend(path.size());
    const PlanObject* t = &target(o, path, where);
    // Takes the object's first component of the wanted class, so a path cannot pick the second of
    // two.
    const PlanComponent* c = f.kind == FieldKind::Object ? nullptr : componentOf(*t, f.targetType, f.accepts);
    if (f.kind != FieldKind::Object && !c)
        fail(where() + "expected an object with a " + registry_.targetName(f) + ", but " + quote(t->path()) +
             " has none");
    // Direct children alone count, those from templates included, as the plan is already expanded.
    if (t->children.size() < static_cast<std::size_t>(f.need.children))
        fail(where() + "expected an object with at least " + std::to_string(f.need.children) +
             " children, but " + quote(t->path()) + " has " + std::to_string(t->children.size()));
    return {t, c};
}

void Planner::tryOnInstance(const ClassInfo& cls, const FieldInfo& f, const Value& v, const Where& where) {
    // The setter may refuse a value by throwing, for instance a text that names no known option.
    // Here that happens on the detached instance, before a scene object exists, and the place is
    // put before the setter's message.
    try {
        f.set(prototype(cls), v);
    } catch (const std::exception& e) {
        fail(where() + e.what());
    }
}

// --- bindings ------------------------------------------------------------------------------------

std::optional<int> readInt(const Json& j) {
    // The JSON library holds a whole number without a minus sign as unsigned, so 5 takes this
    // branch and -5 the next. A float, a text or a number beyond 32 bits comes back empty.
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
    } else if (j.is_number_integer()) {
        const auto i = j.get<std::int64_t>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
            return static_cast<int>(i);
    }
    return std::nullopt;
}

void Planner::checkBindings(PlanObject& o, PlanComponent& c, const FieldInfo& f, const Json& j,
                            const Where& where) {
    const std::string shape =
        "{\"target\": path, \"class\": script, \"method\": operation, \"argument\": integer}";
    if (!j.is_array()) fail(where() + "expected an array of bindings " + shape + ", found " + found(j));
    for (std::size_t i = 0; i < j.size(); ++i) {
        // "file: Go: Button.onClick[0]: " and, for one key of the binding, "...onClick[0].method: ".
        const auto at = [&](std::string_view key) {
            const std::string w = where();
            return w.substr(0, w.size() - 2) + "[" + std::to_string(i) + "]" +
                   (key.empty() ? std::string() : "." + std::string(key)) + ": ";
        };
        const Json& b = j[i];
        if (!b.is_object()) fail(at("") + "expected a binding " + shape + ", found " + found(b));
        for (const auto& [key, value] : b.items())
            if (key != "target" && key != "class" && key != "method" && key != "argument")
                fail(at(key) + "unknown key (a binding has target, class, method, argument)");
        const auto text = [&](const char* key, const std::string& what) -> const std::string& {
            const auto it = b.find(key);
            if (it == b.end() || !it->is_string())
                fail(at(key) + "expected " + what + ", found " +
                     (it == b.end() ? std::string("none") : found(*it)));
            return it->get_ref<const std::string&>();
        };
        const std::string& path = text("target", "the path of the object that carries the script");
        const PlanObject* t = &target(o, path, [&] { return at("target"); });
        const std::string& className = text("class", "the name of a script");
        const ClassInfo* cls = registry_.find(className);
        if (!cls || !cls->isInstance) fail(at("class") + "unknown component or script " + quote(className));
        // Passes the ClassInfo itself as key. The test accepts derived classes, yet the method is
        // then looked up on the class that the file names.
        const PlanComponent* on =
            componentOf(*t, cls, [cls](const Component& x) { return cls->isInstance(x); });
        if (!on)
            fail(at("class") + "expected an object with a " + className + ", but " + quote(t->path()) +
                 " has none");
        const std::string& methodName = text("method", "the name of an operation of " + className);
        const MethodInfo* m = cls->method(methodName);
        if (!m) fail(at("method") + "no operation " + quote(methodName) + " on " + className);
        std::optional<int> argument;
        if (const auto a = b.find("argument"); a != b.end()) {
            argument = readInt(*a);
            if (!argument) fail(at("argument") + "expected an integer within 32 bits, found " + found(*a));
        }
        // With the next test this makes the argument present exactly when the method takes one;
        // link relies on it when it fills in a missing argument.
        if (m->takesInt && !argument)
            fail(at("argument") + className + "." + methodName + " takes an integer argument, found none");
        if (!m->takesInt && argument)
            fail(at("argument") + className + "." + methodName + " takes no argument, found " +
                 std::to_string(*argument));
        spend(128 + path.size() + className.size() + methodName.size());
        c.calls.push_back({&f, {t, on}, cls, m, argument});
    }
}

// --- building ------------------------------------------------------------------------------------

void setOn(Component& c, const FieldInfo& f, const Value& v, const Where& where) {
    // Plain values have passed the same setter in tryOnInstance; references meet theirs here for
    // the first time. A throw gets the setting's place either way.
    try {
        f.set(c, v);
    } catch (const std::exception& e) {
        fail(where() + e.what());
    }
}

void Planner::build(Scene& scene) {
    // The whole tree is created first because link reads `built` of objects anywhere in it.
    for (auto& r : roots_) create(scene, *r, nullptr);
    for (auto& r : roots_) link(*r);
}

void Planner::create(Scene& scene, PlanObject& p, SceneObject* parent) {
    SceneObject& o = parent ? parent->createChild(p.name) : scene.createRoot(p.name);
    p.built = &o;
    o.setTag(p.tag);
    o.setLocalPosition(p.position);
    o.setLocalEulerAngles(p.euler);
    o.setLocalScale(p.scale);
    for (auto& c : p.components) {
        Component& built = c.cls->addTo(o);
        c.built = &built;
        if (c.enabled) built.setEnabled(*c.enabled);
        for (const auto& v : c.values)
            if (!isReference(v.field->kind))
                setOn(built, *v.field, v.value, setting(p, *c.cls, v.field->name));
    }
    for (auto& child : p.children) create(scene, *child, &o);
    // Comes after the components, plain settings and children, so an inactive object is complete
    // except for references and calls, which link adds later.
    o.setActive(p.active);
}

void Planner::link(PlanObject& p) {
    for (auto& c : p.components) {
        for (const auto& v : c.values) {
            const FieldInfo& f = *v.field;
            if (!isReference(f.kind)) continue;
            // A null target gives an empty Value, which fromValue turns into a null Ref. For a
            // component the field's own class is found again there by dynamic_cast.
            const auto valueOf = [&](const PlanTarget& t) -> Value {
                if (!t.object) return Value();
                if (f.kind == FieldKind::Object) return Value(t.object->built);
                return Value(t.component->built);
            };
            Value value;
            if (f.array) {
                ValueList list;
                for (const PlanTarget& t : v.targets) list.push_back(valueOf(t));
                value = Value(std::move(list));
            } else {
                // convert stores exactly one target for a field that is not an array, a null
                // reference included, so front() has an entry.
                value = valueOf(v.targets.front());
            }
            setOn(*c.built, f, value, setting(p, *c.cls, f.name));
        }
        for (const auto& b : c.calls) {
            ButtonBinding binding;
            binding.target = b.target.object->built;
            binding.className = b.cls->name;
            binding.method = b.method->name;
            binding.argument = b.argument;
            // The lambda owns copies of the method's function and the argument, because the
            // planner is gone when a button is pressed. It asks `ref` at each press and does
            // nothing if that gives no component. The 0 reaches just those methods that take no
            // argument, whose wrapper ignores it.
            binding.call = [ref = Ref<Component>(b.target.component->built), call = b.method->call,
                            argument = b.argument.value_or(0)] {
                if (Component* x = ref.get()) call(*x, argument);
            };
            b.field->addCall(*c.built, std::move(binding));
        }
    }
    for (auto& child : p.children) link(*child);
}

// Plan and check; the planner keeps pointers into `root`, which the caller holds.
void prepare(Planner& planner, const Json& root, const std::string& file) {
    // Turns the JSON library's own exceptions into SceneLoadError, so that validateSceneText and
    // validateSceneFile return them as text.
    try {
        planner.plan(root);
        planner.check();
    } catch (const Json::exception& e) {
        fail(file + ": " + e.what());
    }
}

// A scene file's JSON, parsed once for as long as the file says the same: a launch validates every
// scene, checks its navigation bake and loads the first, each from the same files.
std::shared_ptr<const Json> parsedFile(const std::filesystem::path& file) {
    struct Parsed {
        std::string text;
        std::shared_ptr<const Json> root;
    };
    static auto& files = *new std::map<std::string, Parsed>; // kept to the process's end, never freed
    // The file is read again at each call; what a match saves is the parse. The map is keyed by
    // the path as spelled, and it has no lock, so calls must not overlap across threads.
    std::string text = readFile(file, Limits::maxBytes);
    Parsed& kept = files[file.string()];
    if (!kept.root || kept.text != text) {
        kept.root.reset(); // a file that no longer parses keeps nothing
        // If parseText throws, the old text stays, but the empty root forces a parse next time.
        auto root = std::make_shared<const Json>(parseText(text, file.string(), Limits::maxBytes));
        kept = {std::move(text), std::move(root)};
    }
    // Shared ownership lets a caller go on using this tree when a later call finds the file
    // changed and puts a new one in its place.
    return kept.root;
}

} // namespace

// --- public entry points -------------------------------------------------------------------------

void loadSceneText(Scene& scene, std::string_view text, std::string_view fileName, const Registry& registry) {
    // `fileName` serves messages alone; nothing is opened, and the parse is not kept for later
    // calls.
    const std::string file(fileName);
    Planner planner(file, registry);
    const Json root = parseText(text, file, Limits::maxBytes);
    prepare(planner, root, file);
    planner.build(scene);
}

void loadSceneFile(Scene& scene, const std::filesystem::path& file, const Registry& registry) {
    const std::shared_ptr<const Json> root = parsedFile(file);
    Planner planner(file.string(), registry);
    prepare(planner, *root, file.string());
    // Reached when the whole plan has been checked, so a file that fails before this leaves
    // `scene` untouched.
    planner.build(scene);
}

// Returns the first problem found, or an empty text. It stops after check, so the components it
// makes are the planner's detached instances.
std::string validateSceneText(std::string_view text, std::string_view fileName, const Registry& registry) {
    try {
        const std::string file(fileName);
        Planner planner(file, registry);
        const Json root = parseText(text, file, Limits::maxBytes);
        prepare(planner, root, file);
    } catch (const SceneLoadError& e) {
        return e.what();
    }
    return "";
}

std::string validateSceneFile(const std::filesystem::path& file, const Registry& registry) {
    try {
        const std::shared_ptr<const Json> root = parsedFile(file);
        Planner planner(file.string(), registry);
        prepare(planner, *root, file.string());
    } catch (const SceneLoadError& e) {
        return e.what();
    }
    return "";
}

// `registry` is held by reference and must outlive the builder. The file is opened when the
// builder runs, not here, so a missing one shows up then, and each run sees the file's current
// text.
SceneBuilder sceneFileBuilder(const Registry& registry, std::filesystem::path file) {
    return [&registry, file = std::move(file)](Scene& scene) { loadSceneFile(scene, file, registry); };
}

// --- scene list ----------------------------------------------------------------------------------

std::vector<SceneListEntry> readSceneList(const std::filesystem::path& buildJson) {
    constexpr std::size_t maxListBytes = 1u << 20;
    const std::string file = buildJson.string();
    const std::string text = readFile(buildJson, maxListBytes);
    Json root;
    try {
        root = parseText(text, file, maxListBytes);
    } catch (const Json::exception& e) {
        fail(file + ": " + e.what());
    }
    const std::string shape = "{\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}";
    if (!root.is_object()) fail(file + ": expected " + shape + ", found " + found(root));
    for (const auto& [key, value] : root.items())
        if (key != "scenes") fail(file + ": unknown key " + quote(key) + " (expected \"scenes\")");
    const auto scenes = root.find("scenes");
    if (scenes == root.end() || !scenes->is_array() || scenes->empty())
        fail(file + ": scenes: expected a non-empty array of {\"name\", \"file\"}, found " +
             (scenes == root.end() ? std::string("none") : found(*scenes)));
    if (scenes->size() > Limits::maxScenes)
        fail(file + ": scenes: more than " + std::to_string(Limits::maxScenes) + " scenes");
    std::vector<SceneListEntry> list;
    for (std::size_t i = 0; i < scenes->size(); ++i) {
        const Json& e = (*scenes)[i];
        const std::string where = file + ": scenes[" + std::to_string(i) + "]";
        if (!e.is_object()) fail(where + ": expected {\"name\", \"file\"}, found " + found(e));
        for (const auto& [key, value] : e.items())
            if (key != "name" && key != "file")
                fail(where + "." + key + ": unknown key (expected name and file)");
        const auto text = [&](const char* key) -> const std::string& {
            const auto it = e.find(key);
            if (it == e.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
                fail(where + "." + key + ": expected a non-empty text, found " +
                     (it == e.end() ? std::string("none") : found(*it)));
            return it->get_ref<const std::string&>();
        };
        SceneListEntry entry;
        entry.name = text("name");
        const std::filesystem::path relative(text("file"));
        // has_root_name adds the Windows form C:level.json, which is not absolute yet names a
        // drive. Joined to the list's folder below, a rooted path could replace that folder
        // instead of extending it.
        if (relative.is_absolute() || relative.has_root_name())
            fail(where + ".file: expected a path inside the list's folder, found " +
                 quote(relative.string()));
        // Refuses ".." anywhere, even in a/../b, which would stay inside; the simple rule needs no
        // folder on disk.
        for (const auto& part : relative)
            if (part == "..")
                fail(where + ".file: expected a path inside the list's folder, found " +
                     quote(relative.string()));
        for (const auto& earlier : list)
            if (earlier.name == entry.name) fail(where + ".name: " + quote(entry.name) + " is listed twice");
        // Paths start at the list's folder, not the working directory: data/build.json with
        // scenes/a.json gives data/scenes/a.json.
        entry.file = buildJson.parent_path() / relative;
        std::error_code error;
        // A path without ".." can still lead elsewhere through a symbolic link, so a file that
        // exists is tested once more. A missing one passes and is reported when it is read.
        if (std::filesystem::exists(entry.file, error) && !liesInside(buildJson.parent_path(), entry.file))
            fail(where + ".file: " + quote(relative.string()) + " leads out of the list's folder");
        list.push_back(std::move(entry));
    }
    return list;
}

void addSceneList(World& world, const Registry& registry, const std::filesystem::path& buildJson) {
    // readSceneList returns after the last entry has passed, so a faulty list adds no scene at
    // all. The scene files themselves are opened when their builders run.
    for (auto& entry : readSceneList(buildJson))
        world.addScene(entry.name, sceneFileBuilder(registry, entry.file));
}

std::string validateSceneList(const Registry& registry, const std::filesystem::path& buildJson) {
    std::vector<SceneListEntry> list;
    try {
        list = readSceneList(buildJson);
    } catch (const SceneLoadError& e) {
        return e.what();
    }
    // Files are checked in list order up to the first that fails, and its message already names
    // the file.
    for (const auto& entry : list)
        if (std::string error = validateSceneFile(entry.file, registry); !error.empty()) return error;
    return "";
}

} // namespace engine
