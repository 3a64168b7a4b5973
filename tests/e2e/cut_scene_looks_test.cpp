// The same people in every cut scene: the student is shown in the outfit the player wears at that
// moment of the task chain (casual at home in the morning, the uniform at school and in the kitchen
// after class, the party outfit at the dance bar in the evening, the swimsuit at the pool) as the
// character chosen, and the crush is the same figure wherever they appear. Levels are played one
// after another in one load of the scene, as a player does, so outfits left on by an earlier level
// are there too. Out of doors, no prop stands between a cut scene's camera and its people.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/media/animator.h"
#include "engine/media/model_component.h"
#include "engine/media/shape.h"
#include "play_fixture.h"

namespace {

using e2e::Play;

struct Scene {
    const char* name;
    int level;           // 0: the lines start it (the waking scene comes before control)
    const char* play;    // scenario lines after the level has started
    const char* student; // the student's figure ("%s" the character's: Boy or Girl), or none
    const char* outfit;  // what the player wears then
    const char* crush;   // the crush's figure, or none
};

const Scene kScenes[] = {
    {"waking", 0, "call SelectionScene.LevelSelectionBtnFun(1)\nframes 41", "Characters/SleepModels/%s",
     "casual", nullptr},
    {"eating", 1, "call GameControllerScript.EatingFun\nframes 2", "CutScenes/Eating/%s", "casual", nullptr},
    {"bus", 2,
     "call GameControllerScript.ChangeClothFun\nframes 3\ncall GameControllerScript.BusCutSceneFun\nframes 2",
     "CutScenes/Bus/%s", "uniform", nullptr},
    {"ragging", 3, "call GameControllerScript.RaggingCutSceneFun\nframes 2", "CutScenes/Ragging/%s",
     "uniform", nullptr},
    {"seeing the crush", 3, "call GameControllerScript.SeeingCrush\nframes 2", nullptr, nullptr,
     "CutScenes/SeeingCrush/CrushOf%s"},
    {"class", 4, "call GameControllerScript.ClassRoomSceneFun\nframes 2", "CutScenes/Class/%s", "uniform",
     nullptr},
    {"kitchen after class", 4, "call GameControllerScript.KitchenSceneFun\nframes 2",
     "World/Home/Kitchen/Interior/Cook/%s", "uniform", nullptr},
    {"talking", 5, "call GameControllerScript.TalkingWithCrush\nframes 2", "CutScenes/Talking/Student",
     "casual", "CutScenes/Talking/Crush"},
    {"the crush following", 5, "call GameControllerScript.TalkingWithCrush\nwait 5.1", nullptr, nullptr,
     "Follower/Model"},
    {"dance after school", 5, "call GameControllerScript.DanceBarFun\nframes 2", "CutScenes/Dancers/Student",
     "casual", "CutScenes/Dancers/Crush"},
    {"dance in the evening", 7,
     "call GameControllerScript.ChangeClothFun\nframes 3\ncall GameControllerScript.DanceBarFun\nframes 2",
     "CutScenes/Dancers/Student", "party", "CutScenes/Dancers/Crush"},
    {"kitchen at night", 8,
     "call GameControllerScript.ChangeClothFun\nframes 3\ncall GameControllerScript.KitchenSceneFun\nframes "
     "2",
     "World/Home/Kitchen/Interior/Cook/%s", "uniform", nullptr},
    {"pool", 9,
     "call GameControllerScript.ChangeClothFun\nframes 3\ncall GameControllerScript.PoolSceneFun\nframes 2",
     "CutScenes/PoolParty/Student", "swim", "CutScenes/PoolParty/Crush"},
};

std::string withCharacter(const char* pattern, const char* who) {
    char path[160];
    std::snprintf(path, sizeof path, pattern, who);
    return path;
}

TEST(CutSceneLooks, TheStudentWearsThePlayersOutfitAndTheCrushIsAlwaysTheSame) {
    for (const int character : {0, 1}) {
        const char* who = character == 0 ? "Boy" : "Girl";
        const std::string player = character == 0 ? "models/boy_" : "models/girl_";
        const std::string crush = character == 0 ? "models/crush_girl" : "models/crush_boy";
        Play play;
        play.run(
            "press PrivacyPolicyController.OnClickContinueButton\nframes 2\npress MainMenuScript.playbtnfun\n"
            "frames 2" +
            std::string(character == 1 ? "\npress CharacterSelection.nextfun" : "") +
            "\npress CharacterSelection.Selected\nframes 2");
        for (const Scene& scene : kScenes) {
            SCOPED_TRACE(std::string(who) + ", " + scene.name);
            if (scene.level > 0) play.startLevel(scene.level);
            play.run(scene.play);
            if (scene.student) {
                engine::SceneObject& figure = play.at(withCharacter(scene.student, who).c_str());
                EXPECT_TRUE(figure.activeInHierarchy());
                EXPECT_EQ(figure.get<engine::Model>()->file, player + scene.outfit);
            }
            if (scene.crush) {
                engine::SceneObject& figure = play.at(withCharacter(scene.crush, who).c_str());
                EXPECT_TRUE(figure.activeInHierarchy());
                EXPECT_EQ(figure.get<engine::Model>()->file, crush);
            }
            play.run("wait 14"); // the scene plays out
        }
    }
}

// Whether the segment from `a` to `b` passes through the box shape on `o`.
bool crossesBox(const engine::SceneObject& o, const engine::Shape& box, engine::Vec3 a, engine::Vec3 b) {
    const glm::mat4 toLocal = glm::inverse(o.localToWorld());
    const engine::Vec3 p = toLocal * glm::vec4(a, 1.0f), q = toLocal * glm::vec4(b, 1.0f);
    const engine::Vec3 half = box.size * 0.5f, d = q - p;
    float from = 0.0f, to = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(d[axis]) < 1e-6f) {
            if (std::abs(p[axis]) > half[axis]) return false;
            continue;
        }
        float t0 = (-half[axis] - p[axis]) / d[axis], t1 = (half[axis] - p[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        from = std::max(from, t0);
        to = std::min(to, t1);
        if (from > to) return false;
    }
    return true;
}

void eachObject(const engine::SceneObject& o, const std::function<void(const engine::SceneObject&)>& f) {
    f(o);
    for (std::size_t i = 0; i < o.childCount(); ++i) eachObject(o.child(i), f);
}

TEST(CutSceneLooks, OutOfDoorsNoPropStandsBetweenTheCameraAndThePeople) {
    struct Row {
        const char* name;
        const char* spot;
        const char* group;
    } const rows[] = {
        {"ragging at the school gate", "CameraSpots/Spot05", "CutScenes/Ragging"},
        {"seeing the crush by the tree", "CameraSpots/Spot06", "CutScenes/SeeingCrush"},
    };
    Play play;
    play.toLevelSelection();
    play.startLevel(3);
    const engine::Scene& scene = *play.world().currentScene();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const engine::Vec3 eye = play.at(row.spot).position();
        const engine::SceneObject& group = play.at(row.group);
        eachObject(group, [&](const engine::SceneObject& person) {
            if (!person.get<engine::Model>() || !person.get<engine::Animator>()) return;
            // The chest and the head, and their sides as the camera sees them.
            const engine::Vec3 at = person.position();
            const engine::Vec3 side =
                0.3f * glm::normalize(glm::cross(engine::Vec3{0.0f, 1.0f, 0.0f}, at - eye));
            for (const float height : {1.2f, 1.7f})
                for (const float across : {-1.0f, 0.0f, 1.0f}) {
                    const engine::Vec3 point = at + engine::Vec3{0.0f, height, 0.0f} + across * side;
                    for (std::size_t i = 0; i < scene.rootCount(); ++i)
                        eachObject(scene.root(i), [&](const engine::SceneObject& o) {
                            const auto* shape = o.get<engine::Shape>();
                            if (shape && shape->kind == engine::ShapeKind::Box &&
                                crossesBox(o, *shape, eye, point))
                                ADD_FAILURE() << o.path() << " hides " << person.path();
                        });
                }
        });
    }
}

} // namespace
