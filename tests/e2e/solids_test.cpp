// People and props are solid: a body pushed straight at a classmate, a bully, the teacher, a dancer, a
// tree, a lamp post, a bench, a table or a desk stops at its side instead of walking through, and a
// path past a person who stands in the way goes round them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/motion/character_controller.h"
#include "engine/motion/navigation.h"
#include "engine/physics/collider.h"
#include "play_fixture.h"

namespace {

using e2e::Play;
using engine::SceneObject;
using engine::Vec3;

float across(const Vec3& a, const Vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// How far the body's capsule (radius 0.3 round its position) keeps from the solid's footprint; below
// zero when it stands inside it.
float clearance(const SceneObject& body, const engine::Collider& solid) {
    const engine::WorldShape s = solid.worldShape();
    const glm::vec2 p{body.position().x, body.position().z};
    if (s.kind == engine::ColliderKind::Box) {
        const Vec3 d = body.position() - s.center;
        const glm::vec2 local{glm::dot(d, s.axes[0]), glm::dot(d, s.axes[2])};
        const glm::vec2 outside = glm::max(glm::abs(local) - glm::vec2(s.half.x, s.half.z), glm::vec2(0.0f));
        return glm::length(outside) - 0.3f;
    }
    return glm::length(p - glm::vec2(s.center.x, s.center.z)) - s.radius - 0.3f;
}

const engine::Collider& solidOf(SceneObject& o) {
    for (const auto& c : o.components())
        if (auto* collider = dynamic_cast<engine::Collider*>(c.get()); collider && !collider->isTrigger)
            return *collider;
    throw std::runtime_error(o.path() + " has no solid collider");
}

struct Solid {
    const char* kind;
    const char* path;
    Vec3 from;       // where the body starts, from the solid
    bool walkedPast; // someone who stands where the player walks: paths go round them
};

TEST(Solids, ABodyPushedStraightAtPeopleAndPropsStopsAtTheirSide) {
    const Solid solids[] = {
        {"classmate", "Students/Boys/Boy1", {2.5f, 0, 0}, true},
        {"another classmate", "Students/Girls/Girl2", {0, 0, 2.5f}, true},
        {"bully", "CutScenes/Ragging/Boy/Bully2", {0, 0, -2.5f}, false},
        {"teacher", "CutScenes/Class/Boy/Teacher", {-2.5f, 0, 0}, false},
        {"dancer", "CutScenes/Dancers/Dancer1", {-2.5f, 0, 0}, false},
        {"tree", "Decor/Tree4", {2.5f, 0, 0}, false},
        {"lamp post", "Decor/Lamp1", {0, 0, 2.5f}, false},
        {"bench", "World/Park/Bench1", {-2.5f, 0, 0}, false},
        {"table", "World/Home/Dining/DiningTable", {2.5f, 0, 0}, false},
        {"desk", "World/School/ClassroomBuilding/Desk1", {0, 0, -2.5f}, false},
    };
    Play play;
    play.toLevelSelection();
    play.startLevel(3);
    for (const Solid& row : solids) {
        SCOPED_TRACE(row.kind);
        SceneObject& solid = play.at(row.path);
        for (SceneObject* o = &solid; o; o = o->parent()) o->setActive(true);
        play.frames(1);
        SceneObject& body = play.body();
        const Vec3 at = solidOf(solid).worldShape().center;
        const Vec3 start{at.x + row.from.x, body.position().y, at.z + row.from.z};
        body.setPosition(start);
        auto* walker = body.get<engine::ThirdPersonController>();
        for (int frame = 0; frame < 150; ++frame) {
            for (engine::Joystick* j : engine::liveJoysticks(play.world())) j->set(walker->stickToward(at));
            play.frames(1);
            ASSERT_GT(clearance(body, solidOf(solid)), -0.02f)
                << "walked into it after " << frame << " frames";
        }
        for (engine::Joystick* j : engine::liveJoysticks(play.world())) j->release();
        EXPECT_LT(clearance(body, solidOf(solid)), 0.3f) << "it never came up to it";
        if (row.walkedPast) {
            // Straight through them and out the other side: the path goes round.
            const Vec3 beyond{at.x - row.from.x, start.y, at.z - row.from.z};
            const std::vector<Vec3> path = play.world().navigation().findPath(start, beyond);
            ASSERT_GE(path.size(), 2u);
            for (std::size_t i = 0; i + 1 < path.size(); ++i)
                for (float t = 0.0f; t <= 1.0f; t += 0.05f)
                    EXPECT_GT(across(path[i] + (path[i + 1] - path[i]) * t, at), 0.6f) << "leg " << i;
        }
    }
}

} // namespace
