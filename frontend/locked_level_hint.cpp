/*
 * Answers a tap on a locked level with a timed message and a shaking tile. Both effects are
 * coroutines that outlast the tap, so they test their Refs again after waiting.
 */
#include "frontend/locked_level_hint.h"

#include <string>

#include "engine/core/world.h"
#include "engine/motion/tween.h"
#include "level/click_sound.h"

namespace game {

namespace {
constexpr float kLineSeconds = 2.5f;
constexpr float kShakeLeg = 0.05f; // seconds per swing
} // namespace

void LockedLevelHint::lockedLevelFun(int level) {
    playClickSound(world());
    if (line) {
        line->text =
            "Finish level " + std::to_string(level - 1) + " to unlock level " + std::to_string(level);
        line->object().setActive(true);
        // Each message makes earlier timers stale. With a second tap 1 s after the first, the
        // first timer ends at 2.5 s holding 1 against 2 and does nothing; the second hides the
        // line at 3.5 s.
        hideLine(++shown_);
    }
    // The padlock's object sits on its tile: the tile shakes, padlock and all.
    if (level >= 1 && level <= static_cast<int>(tiles.size()) && tiles[static_cast<std::size_t>(level - 1)])
        shake(tiles[static_cast<std::size_t>(level - 1)]);
}

// Five shrinking swings take about 0.25 s and end at local x 0.
engine::Sequence LockedLevelHint::shake(engine::Ref<engine::SceneObject> tile) {
    for (const float x : {14.0f, -12.0f, 8.0f, -4.0f, 0.0f}) {
        if (!tile) co_return;
        world().tweens().moveLocal(*tile, {.to = {.x = x}, .time = kShakeLeg});
        co_await wait(kShakeLeg);
    }
}

engine::Sequence LockedLevelHint::hideLine(int shown) {
    co_await wait(kLineSeconds);
    if (shown == shown_ && line) line->object().setActive(false);
}

void LockedLevelHint::bind(engine::Binder<LockedLevelHint>& b) {
    b.field("line", &LockedLevelHint::line)
        .field("tiles", &LockedLevelHint::tiles)
        .method("lockedLevelFun", &LockedLevelHint::lockedLevelFun);
}

} // namespace game
