// The level start placement: each level puts the chain at its start marker, sets the counter, and
// places the outfit variants at their start poses; the minimap then shows the start marker alone.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frontend/selection_scene.h"
#include "tests/level/gameplay_fixture.h"

namespace leveltest {
namespace {

using game::TaskTrigger;

class LevelStart : public GameplayTest {};

// Allows for rounding, since the compared world positions pass through the turned "Poses" parent.
// Local positions copied from a marker are compared exactly instead.
void expectNear(const engine::Vec3& a, const engine::Vec3& b) {
    EXPECT_LT(glm::length(a - b), 1e-4f)
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST_F(LevelStart, EachLevelStartsAtItsMarkerWithItsPlacements) {
    struct Row {
        int level, marker;
        std::vector<std::pair<int, int>> placements; // variant <- entry of positionForCHarat
    };
    // Level 2, for example, starts at marker 4 with variant 0 on pose 1 and variant 1 on pose 10,
    // while variants 2 and 3 must stay where they were.
    const std::vector<Row> rows = {
        {1, 0, {{0, 0}}},           {2, 4, {{0, 1}, {1, 10}}},  {3, 6, {{1, 2}}},
        {4, 9, {{1, 3}}},           {5, 12, {{0, 4}}},          {6, 14, {{0, 5}}},
        {7, 22, {{1, 1}, {2, 10}}}, {8, 17, {{0, 1}, {1, 10}}}, {9, 20, {{0, 1}, {3, 10}}},
        {10, 21, {{0, 9}}},
    };
    for (int character : {0, 1}) {
        // Loads once per character, not per level, so state left by one level is still there when
        // the next one starts.
        load(character);
        int previousMarker = -1;
        for (const Row& row : rows) {
            SCOPED_TRACE("character " + std::to_string(character) + ", level " + std::to_string(row.level));
            SceneObject& body = cast.body(character);
            // Every variant somewhere no start pose is, so a placement shows.
            for (int v = 0; v < 4; ++v)
                body.child(std::size_t(v)).setPosition({-100.0f - float(v), 0.0f, 0.0f});
            // Marker 23 is no level's start marker, so the check for a single shown marker also
            // proves that the level start hides the others, even on the first row.
            cast.minimap(23).show();

            startLevel(row.level);

            EXPECT_EQ(TaskTrigger::counterOftask, row.marker);
            EXPECT_EQ(TaskTrigger::boygirlModel.get(), &body);
            EXPECT_TRUE(cast.markers[std::size_t(row.marker)]->activeSelf());
            EXPECT_EQ(cast.shownMinimapMarkers(), std::vector<int>{row.marker});
            if (previousMarker >= 0) {
                EXPECT_TRUE(cast.markers[std::size_t(previousMarker)]->activeSelf())
                    << "an earlier level's marker stays on";
            }
            const SceneObject& t = cast.trigger->object();
            const SceneObject& m = *cast.markers[std::size_t(row.marker)];
            EXPECT_EQ(t.localPosition(), m.localPosition());
            EXPECT_TRUE(sameRotation(t.localRotation(), m.localRotation()));
            EXPECT_EQ(t.localScale(), m.localScale());

            // Keyed by variant, so the loop below checks all four: those listed against their
            // pose, the rest against the far-off position set before the start.
            std::map<int, int> placed(row.placements.begin(), row.placements.end());
            for (int v = 0; v < 4; ++v) {
                SCOPED_TRACE("variant " + std::to_string(v));
                const SceneObject& variant = body.child(std::size_t(v));
                if (auto p = placed.find(v); p != placed.end()) {
                    const SceneObject& pose = *cast.poseEntries[std::size_t(p->second)];
                    expectNear(variant.position(), pose.position());
                    EXPECT_TRUE(sameRotation(variant.rotation(), pose.rotation()));
                } else {
                    expectNear(variant.position(), {-100.0f - float(v), 0.0f, 0.0f});
                }
            }
            previousMarker = row.marker;
        }
    }
}

TEST_F(LevelStart, ALevelOutsideOneToTenOnlyHidesTheMinimapAndTakesTheBody) {
    // Covers the values just past both ends of the range and a negative one. The scene is not
    // reloaded in between, so each pass sets up its own starting state.
    for (int level : {0, 11, -3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        // No level starts at marker 7, so a counter still at 7 shows that no start row ran.
        TaskTrigger::counterOftask = 7;
        // Cleared so that the later check can pass only if this call has set the body again.
        TaskTrigger::boygirlModel = nullptr;
        cast.markers[7]->setActive(true);
        cast.minimap(7).show();
        // Markers have local y and z of 0, so this position cannot be mistaken for a move to one
        // of them.
        cast.trigger->object().setLocalPosition({1.0f, 2.0f, 3.0f});
        // Held by value, so it keeps the position from before the start.
        const engine::Vec3 variantAt = cast.playerBody().child(0).position();

        startLevel(level);

        EXPECT_TRUE(cast.shownMinimapMarkers().empty());
        EXPECT_EQ(TaskTrigger::boygirlModel.get(), &cast.playerBody());
        EXPECT_EQ(TaskTrigger::counterOftask, 7);
        EXPECT_TRUE(cast.markers[7]->activeSelf());
        EXPECT_EQ(cast.trigger->object().localPosition(), (engine::Vec3{1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(cast.playerBody().child(0).position(), variantAt);
    }
}

} // namespace
} // namespace leveltest
