#pragma once
// The registry of scene classes: every script class (and every engine component that scene files can
// carry) registers its fields and operations here once. The scene loader, the validator, button
// bindings, the headless runner's `press` / `print` and the inspector all read this one table.
//
//   void TaskTrigger::bind(engine::Binder<TaskTrigger>& b) {
//       b.field("taskIndication", &TaskTrigger::taskIndication, engine::Need{.count = 24})
//        .field("walkModels", &TaskTrigger::walkModels, engine::Need{.children = 2})
//        .method("TaskingPosition", &TaskTrigger::TaskingPosition)
//        .staticField("counterOftask", &TaskTrigger::counterOftask);
//   }
//   registry.add<TaskTrigger>("TaskTrigger");   // calls TaskTrigger::bind
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/button_binding.h"
#include "engine/scene/value.h"

namespace engine {

// What the code relies on: the least length of an array field, the least child count of each object
// that an object field (or array entry) names.
struct Need {
    int count = 0;
    int children = 0;
};

// Calls: a list of button bindings (a button's onClick), which the scene loader resolves and adds.
enum class FieldKind { Bool, Int, Float, Text, Vector2, Vector3, Vector4, Object, Component, Script, Calls };

struct FieldInfo {
    std::string name;
    FieldKind kind; // of the field, or of each entry for an array
    bool array = false;
    Need need;
    const std::type_info* targetType = nullptr;     // component or script class, for references
    std::function<Component*(SceneObject&)> findOn; // the wanted component on an object, for references
    std::function<bool(const Component&)> accepts;  // whether a component is of the wanted class
    std::function<Value(const Component&)> get;
    std::function<void(Component&, const Value&)> set;      // every kind but Calls
    std::function<void(Component&, ButtonBinding)> addCall; // Calls only
};

struct MethodInfo {
    std::string name;
    bool takesInt = false;
    std::function<void(Component&, int)> call;
};

struct StaticInfo {
    std::string name;
    std::function<Value()> get;
};

struct ClassInfo {
    std::string name;
    bool isScript = false;
    std::function<Component&(SceneObject&)> addTo; // a new instance on that object
    // A new instance on no object: the validator tries settings on it before a scene is built.
    std::function<std::unique_ptr<Component>()> make;
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<StaticInfo> statics;

    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
    const StaticInfo* staticValue(std::string_view n) const;
};

namespace binding {

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using Entry = T; };

// The type of a field, or of each entry of an array field.
template <class F> struct EntryOf { using type = F; };
template <class T> struct EntryOf<std::vector<T>> { using type = T; };

template <class F> constexpr FieldKind kindOf() {
    if constexpr (std::is_same_v<F, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_same_v<F, int>)
        return FieldKind::Int;
    else if constexpr (std::is_same_v<F, float>)
        return FieldKind::Float;
    else if constexpr (std::is_same_v<F, std::string>)
        return FieldKind::Text;
    else if constexpr (std::is_same_v<F, glm::vec2>)
        return FieldKind::Vector2;
    else if constexpr (std::is_same_v<F, Vec3>)
        return FieldKind::Vector3;
    else if constexpr (std::is_same_v<F, glm::vec4>)
        return FieldKind::Vector4;
    else if constexpr (std::is_same_v<F, ButtonBinding>)
        return FieldKind::Calls;
    else if constexpr (IsRef<F>::value) {
        using T = typename IsRef<F>::Target;
        if constexpr (std::is_same_v<T, SceneObject>)
            return FieldKind::Object;
        else if constexpr (std::is_base_of_v<Script, T>)
            return FieldKind::Script;
        else {
            static_assert(std::is_base_of_v<Component, T>, "a Ref field names an object or a component");
            return FieldKind::Component;
        }
    } else
        static_assert(sizeof(F) == 0, "this field type cannot be bound");
}

template <class F> Value toValue(const F& f) {
    if constexpr (std::is_same_v<F, ButtonBinding>) {
        // A binding shows as the call it makes: "MainMenuScript.Level(3)".
        return Value(f.className + "." + f.method +
                     (f.argument ? "(" + std::to_string(*f.argument) + ")" : ""));
    } else if constexpr (IsRef<F>::value) {
        using T = typename IsRef<F>::Target;
        if constexpr (std::is_same_v<T, SceneObject>)
            return Value(f.get());
        else
            return Value(static_cast<Component*>(f.get()));
    } else if constexpr (IsVector<F>::value) {
        ValueList list;
        for (const auto& e : f) list.push_back(toValue(e));
        return Value(std::move(list));
    } else
        return Value(f);
}

template <class F> void fromValue(F& f, const Value& v) {
    if constexpr (IsRef<F>::value) {
        using T = typename IsRef<F>::Target;
        if (v.none())
            f = nullptr;
        else if constexpr (std::is_same_v<T, SceneObject>)
            f = v.as<SceneObject*>();
        else
            f = dynamic_cast<T*>(v.as<Component*>());
    } else if constexpr (IsVector<F>::value) {
        f.clear();
        for (const auto& e : v.as<ValueList>()) {
            typename F::value_type entry{}; // by value: a vector of bool hands out no references
            fromValue(entry, e);
            f.push_back(std::move(entry));
        }
    } else
        f = v.as<F>();
}

} // namespace binding

template <class T> class Binder {
public:
    explicit Binder(ClassInfo& info) : info_(info) {}

    template <class F> Binder& field(std::string_view name, F T::*member, Need need = {}) {
        FieldInfo f;
        f.name = std::string(name);
        f.need = need;
        using E = typename binding::EntryOf<F>::type;
        f.array = binding::IsVector<F>::value;
        f.kind = binding::kindOf<E>();
        setTarget<E>(f);
        f.get = [member](const Component& c) { return binding::toValue(static_cast<const T&>(c).*member); };
        if constexpr (std::is_same_v<E, ButtonBinding>) {
            static_assert(binding::IsVector<F>::value, "button bindings are a list");
            f.addCall = [member](Component& c, ButtonBinding b) {
                (static_cast<T&>(c).*member).push_back(std::move(b));
            };
        } else {
            f.set = [member](Component& c, const Value& v) {
                binding::fromValue(static_cast<T&>(c).*member, v);
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A setting reached through functions instead of a member, for values that need converting
    // (an enum written as text, a clamped amount). `set` may throw SceneLoadError to refuse a value.
    // The validator also runs `set` on an instance that is on no object, so it touches only the
    // component's own state.
    template <class F>
    Binder& property(std::string_view name, std::function<F(const T&)> get,
                     std::function<void(T&, const F&)> set) {
        FieldInfo f;
        f.name = std::string(name);
        using E = typename binding::EntryOf<F>::type;
        f.array = binding::IsVector<F>::value;
        f.kind = binding::kindOf<E>();
        setTarget<E>(f);
        f.get = [get](const Component& c) { return binding::toValue(get(static_cast<const T&>(c))); };
        f.set = [set](Component& c, const Value& v) {
            F x{};
            binding::fromValue(x, v);
            set(static_cast<T&>(c), x);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    Binder& method(std::string_view name, void (T::*fn)()) {
        info_.methods.push_back(
            {std::string(name), false, [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    Binder& method(std::string_view name, void (T::*fn)(int)) {
        info_.methods.push_back(
            {std::string(name), true, [fn](Component& c, int a) { (static_cast<T&>(c).*fn)(a); }});
        return *this;
    }

    // A static of the class, readable by `print` and the inspector.
    template <class F> Binder& staticField(std::string_view name, F* variable) {
        info_.statics.push_back({std::string(name), [variable] { return binding::toValue(*variable); }});
        return *this;
    }
    Binder& staticValue(std::string_view name, std::function<Value()> get) {
        info_.statics.push_back({std::string(name), std::move(get)});
        return *this;
    }

private:
    template <class E> static void setTarget(FieldInfo& f) {
        if constexpr (binding::IsRef<E>::value) {
            using Target = typename binding::IsRef<E>::Target;
            if constexpr (!std::is_same_v<Target, SceneObject>) {
                f.targetType = &typeid(Target);
                f.findOn = [](SceneObject& o) -> Component* { return o.get<Target>(); };
                f.accepts = [](const Component& c) { return dynamic_cast<const Target*>(&c) != nullptr; };
            }
        }
    }

    ClassInfo& info_;
};

class Registry {
public:
    // Registers a component or script class under its scene-file name; T::bind(Binder<T>&) adds its
    // fields, operations and statics. Classes that reference others are best added after them.
    template <class T> ClassInfo& add(std::string name) {
        auto info = std::make_unique<ClassInfo>();
        info->name = std::move(name);
        info->isScript = std::is_base_of_v<Script, T>;
        if constexpr (std::is_default_constructible_v<T>) {
            info->addTo = [](SceneObject& o) -> Component& { return o.add<T>(); };
            info->make = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        }
        info->isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        types_.push_back({&typeid(T), info.get()});
        Binder<T> binder(*info);
        if constexpr (requires { T::bind(binder); }) T::bind(binder);
        classes_.push_back(std::move(info));
        return *classes_.back();
    }
    // Statics of a class that is not a component (the progress record, the play state).
    ClassInfo& addStatics(std::string name);

    const ClassInfo* find(std::string_view name) const;
    // The most derived registered class of a live component.
    const ClassInfo* classOf(const Component& component) const;
    const std::vector<std::unique_ptr<ClassInfo>>& classes() const { return classes_; }
    // The registered name of a C++ type, or its mangled name when it is not registered.
    std::string nameOf(const std::type_info& type) const;
    // The class that a reference field wants on the object it names ("" for a plain object).
    std::string targetName(const FieldInfo& field) const {
        return field.targetType ? nameOf(*field.targetType) : "";
    }

private:
    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::vector<std::pair<const std::type_info*, ClassInfo*>> types_;
};

} // namespace engine
