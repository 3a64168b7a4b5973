// Dressing a posed figure as the chosen character's figure looks now.
#include "level/looks_like.h"

#include "engine/core/object.h"
#include "engine/media/model_component.h"
#include "frontend/character_selection.h"

namespace game {

namespace {

// The model a figure shows: its own, or for a walking body the first outfit variant switched on.
const engine::Model* lookOf(const engine::SceneObject& figure) {
    if (const auto* own = figure.get<engine::Model>()) return own;
    for (std::size_t i = 0; i < figure.childCount(); ++i) {
        const engine::SceneObject& variant = figure.child(i);
        if (const auto* worn = variant.get<engine::Model>(); worn && variant.activeSelf()) return worn;
    }
    return nullptr;
}

} // namespace

void LooksLike::onEnable() {
    engine::Model* own = object().get<engine::Model>();
    const engine::Model* look =
        lookOf(group->child(static_cast<std::size_t>(CharacterSelection::selectednum)));
    if (!own || !look || look == own || !look->asset) return;
    own->file = look->file;
    own->asset = look->asset;
}

void LooksLike::bind(engine::Binder<LooksLike>& b) {
    b.field("group", &LooksLike::group, engine::Need{.children = 2});
}

} // namespace game
