// Arriving at a marker is what the ring on the ground shows: a body standing inside the drawn ring
// touches the task trigger and one wholly outside it does not, at every marker of the chain; the
// distance under the pin is measured to the ring's edge and is gone once inside.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/motion/shown_camera.h"
#include "engine/physics/collider.h"
#include "engine/ui/layout.h"
#include "engine/ui/screen_pin.h"
#include "play_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

// The ring of a marker as drawn: its sides' middles lie on the circle it is drawn round (the
// distance of each from the marker's centre on the ground), and its corners reach a little further.
struct DrawnRing {
    float inner = 0.0f; // the sides' middles
    float outer = 0.0f; // the corners
};

DrawnRing ringOf(SceneObject& marker) {
    SceneObject* ring = nullptr;
    for (std::size_t i = 0; i < marker.childCount(); ++i)
        if (marker.child(i).name() == "Ring") ring = &marker.child(i);
    if (!ring || ring->childCount() < 3) throw std::runtime_error(marker.path() + " has no ring");
    const Vec3 c = marker.position();
    DrawnRing r{1e9f, 0.0f};
    for (std::size_t i = 0; i < ring->childCount(); ++i) {
        const Vec3 p = ring->child(i).position();
        r.inner = std::min(r.inner, glm::length(glm::vec2{p.x - c.x, p.z - c.z}));
    }
    const float sides = static_cast<float>(ring->childCount());
    r.outer = r.inner / std::cos(glm::pi<float>() / sides);
    return r;
}

TEST(Arriving, InsideTheDrawnRingTheTaskFiresAndWhollyOutsideItDoesNotAtEveryMarker) {
    e2e::Play play;
    play.toLevelSelection();
    play.startLevel(1);
    SceneObject& trigger = play.at("Tasks/TaskTrigger");
    const engine::Collider& volume = *trigger.get<engine::Collider>();
    SceneObject& body = play.body();
    const engine::Collider& bodyCollider = *body.get<engine::Collider>();
    const float bodyRadius = bodyCollider.worldShape().radius;
    ASSERT_GT(bodyRadius, 0.0f);
    for (int n = 0; n < 24; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "Tasks/Marker%02d", n);
        SCOPED_TRACE(name);
        SceneObject& marker = play.at(name);
        // The trigger where the chain puts it for task n.
        trigger.setPosition(marker.position());
        trigger.setLocalScale(marker.localScale());
        const DrawnRing ring = ringOf(marker);
        const auto* pin = marker.get<engine::ScreenPin>();
        ASSERT_NE(pin, nullptr);
        for (int step = 0; step < 16; ++step) {
            const float a = glm::two_pi<float>() * static_cast<float>(step) / 16.0f;
            const Vec3 way{std::sin(a), 0.0f, std::cos(a)};
            struct Case {
                float from; // the body's centre, metres from the marker's
                bool fires;
            } const cases[] = {
                {0.0f, true}, {0.95f * ring.inner, true}, {ring.outer + bodyRadius + 0.02f, false}};
            for (const Case& c : cases) {
                body.setPosition(marker.position() + way * c.from);
                EXPECT_EQ(engine::overlaps(volume.worldShape(), bodyCollider.worldShape()), c.fires)
                    << "body at " << c.from << " m, towards " << step * 22.5f << " degrees";
                // The distance told is to the ring: nothing inside it, the metres beyond it outside.
                const float told = engine::distanceToFootprint(*pin, body.position());
                if (c.fires)
                    EXPECT_EQ(told, 0.0f);
                else
                    EXPECT_NEAR(told, c.from - ring.inner, 0.1f);
            }
        }
    }
}

// The metres under the pin are read as the way to the pin: at a corner of the way they tell the
// metres to that corner, at the marker those to its ring. Each level's first walk, as it starts.
TEST(Arriving, ThePinTellsTheMetresToWhatItMarks) {
    int corners = 0;
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        e2e::Play play;
        play.toLevelSelection();
        play.startLevel(level);
        const int task = play.value("TaskTrigger.counterOftask").as<int>();
        SceneObject& marker =
            *play.value("TaskTrigger.taskIndication[" + std::to_string(task) + "]").as<SceneObject*>();
        const auto* pin = marker.get<engine::ScreenPin>();
        ASSERT_NE(pin, nullptr);
        const engine::UiLayout layout = engine::layoutScreen(play.world(), {play.view, {}});
        const std::optional<engine::ShownPin> shown = engine::shownPin(*pin, play.world(), layout);
        if (!shown) continue; // driving off at once, or a cut scene first
        ASSERT_TRUE(shown->metres);
        const Vec3 from = play.body().position();
        float to = engine::distanceToFootprint(*pin, from);
        if (shown->atCorner) {
            ++corners;
            to = glm::length(glm::vec2{shown->point.x - from.x, shown->point.z - from.z});
        }
        EXPECT_NEAR(static_cast<float>(*shown->metres), std::max(1.0f, std::ceil(to - 0.05f)), 0.01f);
    }
    EXPECT_GT(corners, 0) << "no level starts with a bend in its way";
}

// A drop at a corner of the way is never drawn over the student: walking each level's first way
// by the stick to where it bends (through the house's doors, in landscape), the icon stays off the
// body's place on the screen, from its feet to the top of its head.
TEST(Arriving, ACornersPinStaysOffTheStudent) {
    int corners = 0;
    for (int level : {7, 8, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        e2e::Play play;
        play.toLevelSelection();
        play.startLevel(level);
        for (int step = 0; step < 60; ++step) {
            const int task = play.value("TaskTrigger.counterOftask").as<int>();
            const std::string marker = "TaskTrigger.taskIndication[" + std::to_string(task) + "]";
            const auto* pin = play.value(marker).as<SceneObject*>()->get<engine::ScreenPin>();
            const engine::UiLayout layout = engine::layoutScreen(play.world(), {play.view, {}});
            const std::optional<engine::ShownPin> shown = engine::shownPin(*pin, play.world(), layout);
            if (shown && shown->atCorner && shown->place.inView) {
                ++corners;
                const SceneObject& camera = *engine::shownCamera(play.world());
                const Vec3 at = play.body().position();
                const auto feet = engine::viewPoint(camera, at, play.view);
                const auto head = engine::viewPoint(camera, at + Vec3{0, 1.7f, 0}, play.view);
                ASSERT_TRUE(feet && head);
                const glm::vec2 icon = shown->place.at - glm::vec2{0, 1.6f * shown->iconRadius};
                const bool onBody = std::abs(icon.x - feet->x) < 0.25f * (feet->y - head->y) &&
                                    icon.y > head->y && icon.y < feet->y;
                EXPECT_FALSE(onBody) << "step " << step << ": the icon at (" << icon.x << ", " << icon.y
                                     << ") on the body from (" << head->x << ", " << head->y << ") to ("
                                     << feet->x << ", " << feet->y << ")";
            }
            const engine::Value push = play.value("find(ThirdPersonCamera).stickToward(TaskTrigger)");
            if (!push.is<glm::vec2>()) break;
            play.hold(push.as<glm::vec2>(), 12);
        }
    }
    EXPECT_GT(corners, 0) << "no way bent on these walks";
}

} // namespace
