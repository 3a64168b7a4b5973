/*
 * Answers the registry's lookups by linear search: names through the stored lists, live components
 * and C++ types through the type table. An absent name or type gives null, except in nameOf, which
 * falls back to the type's own name.
 */
#include "engine/scene/binder.h"

namespace engine {

const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* ClassInfo::method(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

const StaticInfo* ClassInfo::staticValue(std::string_view n) const {
    for (const auto& s : statics)
        if (s.name == n) return &s;
    return nullptr;
}

ClassInfo& Registry::addStatics(std::string name) {
    // A name already present, be it a component class, returns that entry, so repeated calls share
    // one ClassInfo.
    if (auto* existing = const_cast<ClassInfo*>(find(name))) return *existing;
    auto info = std::make_unique<ClassInfo>();
    info->name = std::move(name);
    classes_.push_back(std::move(info));
    return *classes_.back();
}

const ClassInfo* Registry::find(std::string_view name) const {
    for (const auto& c : classes_)
        if (c->name == name) return c.get();
    return nullptr;
}

const ClassInfo* Registry::classOf(const Component& component) const {
    // typeid sees the dynamic type, so a component of an unregistered subclass does not match its
    // registered base.
    for (const auto& [type, info] : types_)
        if (typeid(component) == *type) return info;
    return nullptr;
}

std::string Registry::nameOf(const std::type_info& type) const {
    for (const auto& [t, info] : types_)
        if (*t == type) return info->name;
    return type.name();
}

} // namespace engine
