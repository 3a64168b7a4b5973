// Level selection and set-up in the gameplay scene: the start-up routine unlocks level buttons from
// the progress read once per run, a level button opens the loading bar, the bar is full on its 40th
// step whatever the frame rate, and the full bar sets the level up (outfit variant, cameras, bodies).
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/motion/follow_camera.h"
#include "engine/ui/minimap.h"
#include "engine/ui/ui.h"
#include "front_fixture.h"
#include "frontend/character_selection.h"
#include "frontend/loading_script.h"
#include "frontend/selection_scene.h"
#include "level/task_trigger.h"
#include "level/text_changer_script.h"
#include "state/game_data_helper.h"
#include "state/game_manager.h"
#include "state/game_save_data.h"
#include "state/progress_codec.h"

namespace {

using engine::SceneObject;
using game::SelectionScene;

// The part of the gameplay scene that level selection and loading touch.
struct GamePlayScene {
    SelectionScene* selection = nullptr;
    game::LoadingScript* loading = nullptr;
    engine::Text* objective = nullptr;
    // Parallel to locks: index i of both belongs to level i + 1, and build hands them to the
    // selection script pairwise in that order.
    std::vector<engine::Button*> buttons;
    std::vector<SceneObject*> locks;
    // None of these has an initialiser. build assigns every one of them, so they may be read only
    // after launch has loaded the scene.
    SceneObject *walkModels, *sleepModel, *mainCamera, *thirdperson, *controls, *canPannel, *level1Btn,
        *panel, *loadPanel, *setbtn, *environment, *camerPos;

    void build(engine::Scene& scene) {
        fixture::addClick(scene);
        panel = &scene.createRoot("LevelPanel");
        for (int i = 0; i < 10; ++i) {
            SceneObject& b = panel->createChild("Button" + std::to_string(i + 1));
            b.add<engine::Image>();
            buttons.push_back(&b.add<engine::Button>());
            // Buttons start disabled and locks start showing, so whatever a test later counts as
            // enabled or hidden was changed by the start-up routine.
            buttons.back()->setEnabled(false);
            locks.push_back(&panel->createChild("Lock" + std::to_string(i + 1)));
        }
        walkModels = &scene.createRoot("WalkModels");
        sleepModel = &scene.createRoot("SleepModels");
        // The child order matters: Boy is child 0 and Girl is child 1, and the tests use the
        // selected character's number as that index. Both bodies start hidden, with only Variant0
        // switched on inside them.
        for (const char* who : {"Boy", "Girl"}) {
            SceneObject& body = walkModels->createChild(who);
            body.setActive(false);
            body.createChild("Variant0");
            for (int k = 1; k < 4; ++k) body.createChild("Variant" + std::to_string(k)).setActive(false);
            sleepModel->createChild(who).setActive(false);
        }
        SceneObject& places = scene.createRoot("CharacterPos");
        std::vector<engine::Ref<SceneObject>> characterPos;
        for (int i = 0; i < 10; ++i) {
            SceneObject& p = places.createChild("Level" + std::to_string(i + 1));
            // Each level gets its own place, for instance (9, 0, -9) for level 9, so a body put at
            // the wrong level's place is noticed.
            p.setLocalPosition({float(i + 1), 0.0f, -float(i + 1)});
            characterPos.emplace_back(&p);
        }
        camerPos = &scene.createRoot("CamPos0");
        // A position and rotation away from the defaults, so the main camera can match this pose
        // only if the set-up copied it.
        camerPos->setPosition({3.0f, 4.0f, 5.0f});
        camerPos->setLocalEulerAngles({10.0f, 200.0f, 0.0f});
        mainCamera = &scene.createRoot("MainCamera");
        thirdperson = &scene.createRoot("ThirdPersonCamera");
        thirdperson->add<engine::FollowCamera>();
        controls = &scene.createRoot("ControlsCanvas");
        canPannel = &scene.createRoot("ControlsPanel");
        level1Btn = &scene.createRoot("Level1Btn");
        level1Btn->setActive(false);
        SceneObject& alarm = level1Btn->createChild("AlarmBtn");
        // The alarm's image, button and object all start off. The level 1 test expects the button
        // to be pressable, so the set-up has to turn it on.
        alarm.add<engine::Image>().setEnabled(false);
        alarm.add<engine::Button>().setEnabled(false);
        alarm.setActive(false);
        environment = &scene.createRoot("Environment");
        environment->setActive(false);

        SceneObject& task = scene.createRoot("TaskTrigger");
        auto& taskTrigger = task.add<game::TaskTrigger>();
        SceneObject& markers = scene.createRoot("TaskIndication");
        SceneObject& poses = scene.createRoot("PositionForCharacter");
        for (int i = 0; i < 24; ++i) {
            SceneObject& m = markers.createChild("Task" + std::to_string(i));
            m.add<engine::MinimapMarker>();
            m.setActive(false);
            taskTrigger.taskIndication.emplace_back(&m);
            // Pose i stands at z = i, which makes a position readable as a pose index: a body at
            // (0, 0, 3) was placed at Pose3.
            poses.createChild("Pose" + std::to_string(i)).setPosition({0.0f, 0.0f, float(i)});
            taskTrigger.positionForCHarat.emplace_back(&poses.child(i));
        }
        taskTrigger.walkModels = walkModels;
        objective = &scene.createRoot("Objective").add<engine::Text>();
        auto& changer = scene.createRoot("TextChanger").add<game::TextChangerScript>();
        changer.numberofStrings = std::vector<std::string>(12, "");
        // Entry k reads "T" plus k, so the objective text tells which level's entry was typed.
        // Entry 0 stays empty because levels count from 1.
        for (int k = 1; k <= 11; ++k) changer.numberofStrings[k] = "T" + std::to_string(k);
        changer.showDialogue = objective;

        selection = &scene.createRoot("LevelSelection").add<SelectionScene>();
        loadPanel = &scene.createRoot("LoadPanel");
        // Hidden before the loading script is added and wired, so the bar does not begin to fill
        // until a level press shows this panel.
        loadPanel->setActive(false);
        SceneObject& bar = loadPanel->createChild("Bar");
        loading = &loadPanel->add<game::LoadingScript>();
        setbtn = &scene.createRoot("SetBtn");

        for (std::size_t i = 0; i < buttons.size(); ++i) {
            selection->buttons.emplace_back(buttons[i]);
            selection->unbuttons.emplace_back(locks[i]);
        }
        selection->characterPos = characterPos;
        selection->camerPos = {camerPos};
        selection->walkModels = walkModels;
        selection->can = panel;
        selection->mainCamera = mainCamera;
        selection->thirdpersonCamera = thirdperson;
        selection->canCharactercontrolls = controls;
        selection->sleepModel = sleepModel;
        selection->canPannel = canPannel;
        selection->level1Btn = level1Btn;
        selection->taskPos = &taskTrigger;
        selection->loadPannel = loadPanel;
        loading->loadbar = &bar.add<engine::Image>();
        loading->loadPannel = loadPanel;
        loading->setbtn = setbtn;
        loading->enviroment = environment;
        loading->levelSelection = selection;
        loading->textChanger = &changer;
    }
    SceneObject& body(int who) const { return walkModels->child(who); }
    SceneObject& variant(int who, int k) const { return body(who).child(k); }
    int enabledButtons() const {
        int n = 0;
        for (auto* b : buttons) n += b->enabled();
        return n;
    }
    // A hidden lock stands for an unlocked level, so this count should equal enabledButtons after
    // start-up.
    int hiddenLocks() const {
        int n = 0;
        for (auto* l : locks) n += !l->activeSelf();
        return n;
    }
};

class LevelSelection : public fixture::AppRun {
protected:
    void launch() {
        world().addScene("GamePlay", [this](engine::Scene& scene) {
            // The builder runs at scene load and build appends to its vectors. Without this reset,
            // a second launch in the same test would leave twenty buttons, the first ten of them
            // from the earlier scene.
            play = GamePlayScene{};
            play.build(scene);
        });
        // A failed ASSERT returns from this helper only, not from the calling test, which then
        // carries on with a scene that was not built.
        ASSERT_TRUE(world().loadSceneNow(0));
        // One frame lets the start-up routine run, so callers see its results as soon as launch
        // returns.
        frames(1);
    }
    // Must be called before launch to have an effect, because start-up reads the file once per
    // run. The stream is a temporary, so the file is closed, and its bytes written out, when the
    // statement ends.
    void storeProgress(int unlockLevel) {
        const auto bytes = game::encodeProgress({unlockLevel, 1});
        std::ofstream(game::GameDataHelper::GetFilePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Presses a level button and runs frames until the bar is no longer filling; returns the number of
    // fill steps (the enable step and the frames after it).
    int pressAndLoad(int level) {
        play.selection->LevelSelectionBtnFun(level);
        // The count starts at 1 because the press itself makes the first step, so a result of 40
        // means 39 frames were run. The limit of 200 ends the loop if the bar never fills, and the
        // caller's comparison with 40 then fails instead of the test hanging.
        int steps = 1;
        while (game::LoadingScript::ischeckloadbar && steps < 200) {
            frames(1);
            ++steps;
        }
        return steps;
    }

    GamePlayScene play;
};

TEST_F(LevelSelection, StartUpEnablesTheUnlockedButtons) {
    struct Case {
        int unlockLevel, enabled;
    };
    for (const Case c : {Case{1, 1}, Case{5, 5}, Case{11, 10}}) {
        SCOPED_TRACE(c.unlockLevel);
        // Progress is read once per run, so each case needs a new run before its own file can
        // count.
        startFresh();
        storeProgress(c.unlockLevel);
        launch();
        EXPECT_EQ(game::GameSaveData::Instance().unlockLevel, c.enabled); // 11 is read as the last level
        EXPECT_EQ(play.enabledButtons(), c.enabled);
        EXPECT_EQ(play.hiddenLocks(), c.enabled);
        // Checks which buttons are enabled and not just how many: with level 5 stored, indexes 0
        // to 4 are on and 5 to 9 are off.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(play.buttons[i]->enabled(), i < c.enabled) << "button " << i;
        EXPECT_TRUE(log.contains("Banner Adds "));
        EXPECT_EQ(SelectionScene::boygirlMoedl.get(), &play.body(0));
        EXPECT_TRUE(play.body(0).activeSelf());
    }
}

TEST_F(LevelSelection, SecondStartUpReadsNothingAndOnlyEnablesMore) {
    storeProgress(3);
    launch();
    ASSERT_EQ(play.enabledButtons(), 3);
    storeProgress(8);                               // a file changed behind the run's back
    game::GameSaveData::Instance().unlockLevel = 2; // and a record that now says less
    // Cleared so that the exact comparison below sees only the lines of the second start-up.
    log.clear();
    play.selection->startUp();
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Banner Adds "}) << "every start-up logs it; none reads";
    EXPECT_EQ(game::GameSaveData::Instance().unlockLevel, 2);
    // The record now says 2 but the third button stays enabled, since start-up does not disable
    // what an earlier one enabled.
    EXPECT_EQ(play.enabledButtons(), 3);
    game::GameSaveData::Instance().unlockLevel = 4;
    play.selection->startUp();
    // Four and not eight: the new button comes from the record in memory, and the changed file is
    // still unread.
    EXPECT_EQ(play.enabledButtons(), 4);
    EXPECT_TRUE(game::GameManager::Instance().gameDataInit);
}

TEST_F(LevelSelection, ADamagedProgressFileIsLoggedAndTheRecordInMemoryUnlocks) {
    std::ofstream(game::GameDataHelper::GetFilePath(), std::ios::binary) << "not a progress file";
    // Set before launch to show that a failed read leaves the record alone: the three buttons
    // enabled below can come only from this value.
    game::GameSaveData::Instance().unlockLevel = 3;
    launch();
    int errors = 0;
    for (const auto& line : log.lines()) errors += line.level == engine::LogLevel::Error;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(play.enabledButtons(), 3);
    // The read counts as done even though it failed.
    EXPECT_TRUE(game::GameManager::Instance().gameDataInit);
}

TEST_F(LevelSelection, BarIsFullOnTheFortiethStepWhateverTheFrameRate) {
    struct Case {
        int level;
        double fps;
        bool setbtnAfter;
    };
    // Level 1 runs at both 60 and 30 frames per second, so a step count that depended on the frame
    // rate would differ between those two. The set button is expected back only after level 1.
    for (const Case c : {Case{1, 60, true}, Case{2, 60, false}, Case{1, 30, true}, Case{7, 144, false}}) {
        SCOPED_TRACE(std::to_string(c.level) + " at " + std::to_string(c.fps));
        startFresh();
        storeProgress(10);
        world().setFrameStep(1.0 / c.fps);
        launch();
        play.selection->LevelSelectionBtnFun(c.level);
        // These checks run before any further frame, so the press must do all of this within the
        // call itself.
        EXPECT_TRUE(play.loadPanel->activeSelf());
        EXPECT_TRUE(log.contains("Working or not"));
        EXPECT_TRUE(fixture::clickPlaying(world()));
        EXPECT_EQ(SelectionScene::levelNum, c.level);
        EXPECT_EQ(game::GameManager::Instance().currentLevel, c.level);
        int steps = 1;
        while (game::LoadingScript::ischeckloadbar && steps < 100) {
            EXPECT_FALSE(play.setbtn->activeSelf());
            EXPECT_FALSE(play.environment->activeSelf());
            // Holds for steps 1 to 39. The step that fills the bar also ends the loop, and by then
            // the amount is back at 0, as checked below.
            EXPECT_LT(play.loading->loadbar->fillAmount(), 1.0f);
            frames(1);
            ++steps;
        }
        EXPECT_EQ(steps, 40);
        EXPECT_FALSE(play.loadPanel->activeSelf());
        EXPECT_TRUE(play.environment->activeSelf());
        EXPECT_FALSE(play.panel->activeSelf());
        EXPECT_EQ(play.loading->loadbar->fillAmount(), 0.0f);
        EXPECT_EQ(play.setbtn->activeSelf(), c.setbtnAfter);
        EXPECT_TRUE(log.contains("Intersitials Adds"));
        // A two-letter text such as "T7" is whole 1.0 s after its start and cleared at 1.9 s, so
        // 1.2 s falls while it is showing.
        runUntil(world().time() + 1.2); // the level's own objective, typed
        EXPECT_EQ(play.objective->text, "T" + std::to_string(c.level));
    }
}

TEST_F(LevelSelection, ReplayRunsTheBarTheSetUpAndTheObjectiveAgain) {
    storeProgress(10);
    launch();
    ASSERT_EQ(pressAndLoad(4), 40);
    // Long enough for "T4" to be typed and cleared, so the text found after the replay must come
    // from the second run.
    runUntil(world().time() + 3.0);
    ASSERT_EQ(play.objective->text, "");
    // Puts the scene back by hand to how it looked before the first press, so that the replay has
    // to hide the panel and show the environment itself.
    play.panel->setActive(true);
    play.environment->setActive(false);
    // Passes the static level number instead of a literal 4, which also shows that loading left it
    // unchanged.
    EXPECT_EQ(pressAndLoad(game::SelectionScene::levelNum), 40);
    EXPECT_TRUE(play.environment->activeSelf());
    EXPECT_FALSE(play.panel->activeSelf());
    runUntil(world().time() + 1.0);
    EXPECT_EQ(play.objective->text, "T4");
}

TEST_F(LevelSelection, LevelOneStartsAsleepUnderTheCutSceneCamera) {
    for (int who : {0, 1}) {
        SCOPED_TRACE(who);
        startFresh();
        // A static, set before the gameplay scene loads, just as confirming on the character
        // screen leaves it for the next scene.
        game::CharacterSelection::selectednum = who;
        storeProgress(10);
        launch();
        // The camera is turned off and the task counter given a stale 5, to show that level 1 does
        // not turn the camera on and does reset the counter to 0.
        play.thirdperson->setActive(false);
        game::TaskTrigger::counterOftask = 5;
        ASSERT_EQ(pressAndLoad(1), 40);
        // activeSelf is the object's own flag, so the outfit can be chosen while the body above it
        // is hidden and the sleeping model shows instead.
        EXPECT_TRUE(play.variant(who, 0).activeSelf());
        EXPECT_FALSE(play.variant(who, 1).activeSelf());
        EXPECT_FALSE(play.body(0).activeSelf());
        EXPECT_FALSE(play.body(1).activeSelf());
        EXPECT_TRUE(play.sleepModel->child(who).activeSelf());
        EXPECT_FALSE(play.sleepModel->child(1 - who).activeSelf());
        EXPECT_TRUE(play.mainCamera->activeSelf());
        EXPECT_LT(glm::distance(play.mainCamera->position(), play.camerPos->position()), 1e-5f);
        // A quaternion and its negative describe the same rotation, so the absolute dot product is
        // compared. It is 1 when both rotations agree.
        EXPECT_GT(std::abs(glm::dot(play.mainCamera->rotation(), play.camerPos->rotation())), 1.0f - 1e-6f);
        EXPECT_FALSE(play.thirdperson->activeSelf());
        // The follow camera gets its target even though it is off here.
        EXPECT_EQ(play.thirdperson->get<engine::FollowCamera>()->target(), &play.variant(who, 0));
        EXPECT_TRUE(play.controls->activeSelf());
        EXPECT_FALSE(play.canPannel->activeSelf());
        EXPECT_TRUE(play.level1Btn->activeSelf());
        SceneObject& alarm = play.level1Btn->child(0);
        EXPECT_TRUE(alarm.activeSelf());
        EXPECT_TRUE(alarm.get<engine::Button>()->pressable());
        EXPECT_TRUE(log.contains("is it working"));
        EXPECT_EQ(game::TaskTrigger::counterOftask, 0);
    }
}

TEST_F(LevelSelection, OtherLevelsStartOnFootUnderTheFollowCamera) {
    struct Case {
        // variant is the outfit index that must show, 0 or 1, and the other one must be hidden.
        // firstTask is the task counter after set-up. Level 3, for example, shows Variant1 at
        // Pose2, so at (0, 0, 2), with the counter at 6.
        int level, variant, firstTask;
        engine::Vec3 shownAt; // the start placement's pose, which holds over the set-up's place
    };
    // Level 9's start placement leaves the shown variant where the set-up put it (its CharacterPos).
    for (const Case c : {Case{2, 0, 4, {0, 0, 1}}, Case{3, 1, 6, {0, 0, 2}}, Case{4, 1, 9, {0, 0, 3}},
                         Case{5, 0, 12, {0, 0, 4}}, Case{9, 1, 20, {9, 0, -9}}, Case{10, 0, 21, {0, 0, 9}}}) {
        SCOPED_TRACE(c.level);
        startFresh();
        game::CharacterSelection::selectednum = 1;
        storeProgress(10);
        launch();
        // Each of these four is set to the opposite of what is expected after loading, so the
        // set-up must switch every one itself.
        play.sleepModel->child(1).setActive(true);
        play.level1Btn->setActive(true);
        play.canPannel->setActive(false);
        play.mainCamera->setActive(true);
        // "Intersitials Adds" is the set-up's last step: the placement is done and the panel hidden.
        int counterAtLine = -1;
        bool panelAtLine = true;
        // The sink takes its readings at the moment the line is logged, not at the end of the
        // frame. The starting values, -1 and true, fail the checks below if the line never comes.
        const int probe = engine::log().addSink([&](const engine::LogLine& line) {
            if (line.text != "Intersitials Adds") return;
            counterAtLine = game::TaskTrigger::counterOftask;
            panelAtLine = play.panel->activeSelf();
        });
        ASSERT_EQ(pressAndLoad(c.level), 40);
        // The sink holds references to variables of this loop pass, so it must not outlive them.
        engine::log().removeSink(probe);
        EXPECT_EQ(counterAtLine, c.firstTask);
        EXPECT_FALSE(panelAtLine);
        // Level 2's own place is (2, 0, -2), but Pose1 at (0, 0, 1) wins. Only level 9 in this
        // table keeps its own place.
        EXPECT_LT(glm::distance(play.variant(1, c.variant).position(), c.shownAt), 1e-5f);
        EXPECT_TRUE(play.variant(1, c.variant).activeSelf());
        EXPECT_FALSE(play.variant(1, 1 - c.variant).activeSelf());
        EXPECT_TRUE(play.body(1).activeSelf());
        EXPECT_FALSE(play.sleepModel->child(1).activeSelf());
        EXPECT_TRUE(play.thirdperson->activeSelf());
        EXPECT_EQ(play.thirdperson->get<engine::FollowCamera>()->target(), &play.variant(1, c.variant));
        EXPECT_FALSE(play.mainCamera->activeSelf());
        EXPECT_TRUE(play.controls->activeSelf());
        EXPECT_TRUE(play.canPannel->activeSelf());
        EXPECT_FALSE(play.level1Btn->activeSelf());
        EXPECT_FALSE(log.contains("is it working"));
        // Read again once loading has finished, to show that the rest of that frame did not move
        // the counter on.
        EXPECT_EQ(game::TaskTrigger::counterOftask, c.firstTask);
    }
}

} // namespace
