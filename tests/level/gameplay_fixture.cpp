/*
 * Builds the gameplay scene in code, wires its scripts together and drives it for the tests.
 * SetUp() makes a data folder, resets the statics, registers two scenes and calls load(), which
 * runs build() and then one frame. build() creates the objects first, adds the scripts next and
 * fills in their references last, recording what it makes in `cast`. From there a test acts
 * through startLevel(), contact() and frames(), and reads results back through `cast` and the
 * game's statics. Each load rebuilds the scene and refills `cast`, so pointers taken before a load
 * must not be used after it.
 */
#include "tests/level/gameplay_fixture.h"

#include <cstdlib>
#include <string>

#include "engine/media/audio_source.h"
#include "engine/media/camera.h"
#include "engine/media/particles.h"
#include "engine/motion/character_controller.h"
#include "engine/motion/follow_camera.h"
#include "engine/services/paths.h"
#include "frontend/character_selection.h"
#include "frontend/register.h"
#include "level/register.h"
#include "state/reset_run.h"

namespace leveltest {
namespace {

// Sets only the child's own flag: a child made active under a hidden parent still stays out of
// sight until the parent is shown. The scene tree holds the object, and callers keep plain
// pointers into it.
SceneObject& make(SceneObject& parent, const std::string& name, bool active = true) {
    SceneObject& o = parent.createChild(name);
    o.setActive(active);
    return o;
}

// A per-character group: child 0 for the boy, child 1 for the girl, both hidden.
SceneObject& group(SceneObject& parent, const std::string& name) {
    // The group itself stays active, so switching on one child is enough to show that character.
    // The boy must be created first, because Cast::chosen() uses the character number as the child
    // index.
    SceneObject& g = make(parent, name);
    make(g, name + "Boy", false);
    make(g, name + "Girl", false);
    return g;
}

// Derives all three clip strings from one name: "Click" gives "Click", "Sounds/Click" and
// "Sounds/Click.wav". No sound file is created for it here.
engine::AudioClip fakeClip(const std::string& name) {
    return engine::AudioClip{name, "Sounds/" + name, "Sounds/" + name + ".wav"};
}

void build(engine::Scene& scene, Cast& c) {
    // A reload passes the same Cast again. Starting from an empty one drops pointers into the
    // previous scene and keeps the vectors from growing, for example from 24 markers to 48, which
    // would leave the old markers at the indexes the tests use.
    c = Cast{};
    SceneObject& click = scene.createRoot("Click");
    click.add<engine::AudioSource>().clip = fakeClip("Click");
    c.click = &click;

    // --- canvas ------------------------------------------------------------------------------------
    SceneObject& canvas = scene.createRoot("Canvas");
    canvas.add<engine::Canvas>();
    c.touchControlsCanvas = &make(canvas, "TouchControls");
    c.touchPannel = &make(canvas, "TouchPannel");
    c.carTouchPannel = &make(canvas, "CarTouchPannel", false);
    c.controllerPannel = &make(canvas, "ControllerPannel", false);
    c.charatControll = &make(canvas, "CharatControll");
    c.carControll = &make(canvas, "CarControll");
    c.level1Btn = &make(canvas, "Level1Btn", false);
    // The alarm button's own flag is on, but it sits under the hidden Level1Btn, so it appears
    // only once that parent is shown.
    c.alarmBtn = &make(*c.level1Btn, "AlarmBtn");
    c.alarmBtn->add<engine::Button>();
    c.alarmBtn->add<engine::Image>();
    c.pickUpBTN = &make(canvas, "PickUpBTN", false);
    c.pickUpBTN->add<engine::Button>();
    c.pickUpBTN->add<engine::Image>();
    c.canPannel = &make(canvas, "CanPannel");
    c.levelCompleted = &make(canvas, "LevelCompleted", false);
    c.levelComplete2 = &make(canvas, "LevelComplete2", false);
    c.levelSelection23 = &make(canvas, "LevelSelection");
    // Names count from 1 and indexes from 0, so level 1 is levelButtons[0] and locks[0]. Each
    // button starts disabled with its lock showing, the state of a level not yet opened.
    for (int i = 0; i < 10; ++i) {
        SceneObject& button = make(*c.levelSelection23, "Level" + std::to_string(i + 1));
        c.levelButtons.push_back(&button.add<engine::Button>());
        c.levelButtons.back()->setEnabled(false);
        c.locks.push_back(&make(button, "Lock"));
    }
    c.map = &make(canvas, "MAP");
    c.pausePannel = &make(canvas, "PausePannel", false);
    c.gameComplete = &make(canvas, "GameComplete", false);
    c.setbtn = &make(canvas, "SetBtn", false);
    c.label = &make(canvas, "Objective");
    c.label->add<engine::Text>();
    c.loadPannel = &make(canvas, "LoadPannel", false);
    SceneObject& bar = make(*c.loadPannel, "Bar");
    // Cast has no field for the bar's image, so this reference is kept until the loading script is
    // wired at the end of build().
    engine::Image& loadbar = bar.add<engine::Image>();

    // --- cameras -----------------------------------------------------------------------------------
    c.mainCamera = &scene.createRoot("MainCamera");
    c.mainCamera->add<engine::Camera>();
    // Of the three cameras only the third-person one starts active; this one and the car camera
    // are off until something switches them on.
    c.mainCamera->setActive(false);
    c.thirdPersoncamera = &scene.createRoot("ThirdPersonCamera");
    c.thirdPersoncamera->add<engine::Camera>();
    c.thirdPersoncamera->add<engine::FollowCamera>();
    c.carCamera = &scene.createRoot("CarCamera");
    c.carCamera->add<engine::Camera>();
    c.carCamera->setActive(false);
    SceneObject& spots = scene.createRoot("CameraSpots");
    // Each spot gets its own position and turn, so a camera pose tells which spot it came from:
    // spot 3 is at (3, 5, -3), turned 60 degrees about y.
    for (int i = 0; i < 11; ++i) {
        SceneObject& spot = make(spots, "Spot" + std::to_string(i));
        spot.setLocalPosition({float(i), 5.0f, -float(i)});
        spot.setLocalEulerAngles({10.0f, float(i) * 20.0f, 0.0f});
        c.spots.push_back(&spot);
    }

    // --- models ------------------------------------------------------------------------------------
    SceneObject& models = scene.createRoot("Models");
    c.sleepModels = &group(models, "Sleep");
    c.sleepModels->child(0).add<engine::Animator>();
    c.sleepModels->child(1).add<engine::Animator>();
    c.walkModels = &make(models, "Walk");
    // The boy is child 0 and the girl child 1, the order Cast::body() and Cast::chosen() index by.
    // They stand 3 units apart so that their capsules start at different places.
    for (int k = 0; k < 2; ++k) {
        SceneObject& body = make(*c.walkModels, k == 0 ? "Boy" : "Girl");
        body.setTag("Player");
        body.setLocalPosition({float(k) * 3.0f, 0.0f, 0.0f});
        body.add<engine::CapsuleCollider>();
        body.add<engine::Animator>();
        body.add<engine::ThirdPersonController>();
        // Four outfit variants, with only variant 0 active. The level start tests address them by
        // child index, so they must stay the first four children of the body.
        for (int v = 0; v < 4; ++v) {
            SceneObject& variant = make(body, "Outfit" + std::to_string(v), v == 0);
            variant.setLocalPosition({0.0f, 0.0f, float(v)});
        }
    }
    c.eatingModels = &group(models, "Eating");
    c.raggingModels = &group(models, "Ragging");
    c.crushModels = &group(models, "Crush");
    c.busModels = &group(models, "Bus");
    c.classInmodels = &group(models, "ClassIn");
    c.resturantModels = &group(models, "Resturant");
    c.talkingModels = &make(models, "Talking", false);
    c.danceModels = &make(models, "Dance", false);
    c.dancePoolmodels = &make(models, "DancePool", false);
    c.follower = &make(models, "Follower", false);
    c.boysModel = &make(models, "Boys");
    make(*c.boysModel, "Boy0");
    make(*c.boysModel, "Boy1");
    c.girlsModel = &make(models, "Girls");
    make(*c.girlsModel, "Girl0");
    make(*c.girlsModel, "Girl1");
    c.modelPosition = &make(models, "ModelPosition");
    c.modelPosition->setLocalPosition({7.0f, 0.0f, 8.0f});
    c.stranger = &scene.createRoot("Stranger");
    // contact() dereferences the body's collider, so the stranger needs one too, although it
    // carries no "Player" tag and its contacts do not advance the chain.
    c.stranger->add<engine::BoxCollider>();
    c.stranger->add<engine::KinematicBody>();
    c.stranger->setLocalPosition({-50.0f, 0.0f, 0.0f});

    // --- props and effects -------------------------------------------------------------------------
    SceneObject& props = scene.createRoot("Props");
    c.schoolBus = &make(props, "SchoolBus", false);
    c.schoolBus->setLocalPosition({233.4f, -26.81f, 185.2491f});
    c.danceBar = &make(props, "DanceBar", false);
    c.kitcehnInterior = &make(props, "Kitchen", false);
    c.snacksonTable = &make(props, "SnacksOnTable", false);
    // Task 3 does not advance while the snacks are active in the hierarchy. They start hidden, so
    // a test of the waiting has to turn them on first.
    make(*c.snacksonTable, "Snack").add<engine::BoxCollider>().isTrigger = true;
    c.snackonHandboy = &make(props, "SnackOnHandBoy", false);
    c.snackonHandgirl = &make(props, "SnackOnHandGirl", false);
    c.snackonDining = &make(props, "SnackOnDining", false);
    c.carModel = &make(props, "Car", false);
    c.environment = &make(props, "Environment", false);
    c.steamPart = &make(props, "Steam").add<engine::ParticleSystem>();
    c.showeSound = &make(props, "ShowerSound").add<engine::AudioSource>();
    c.showeSound->clip = fakeClip("Shower");
    c.heartPart = &make(props, "Hearts").add<engine::ParticleSystem>();
    c.heartPart2 = &make(props, "Hearts2").add<engine::ParticleSystem>();

    // --- tasks and start poses ---------------------------------------------------------------------
    c.tasks = &scene.createRoot("Tasks");
    c.tasks->setLocalPosition({0.0f, 100.0f, 0.0f});
    // The position, turn and scale all differ from marker to marker, so a trigger sent to the
    // wrong one is noticed. Marker 23, for instance, has local position (230, 0, 0), a turn of 115
    // degrees and scale 3.3. All start inactive.
    for (int n = 0; n < 24; ++n) {
        SceneObject& marker = make(*c.tasks, "Task" + std::to_string(n), false);
        marker.setLocalPosition({float(n) * 10.0f, 0.0f, 0.0f});
        marker.setLocalEulerAngles({0.0f, float(n) * 5.0f, 0.0f});
        marker.setLocalScale(engine::Vec3{1.0f + 0.1f * float(n)});
        marker.add<engine::MinimapMarker>();
        c.markers.push_back(&marker);
    }
    // The trigger shares the markers' parent, so equal local values mean the same place in the
    // world. The tests compare local transforms on that basis.
    SceneObject& triggerObject = make(*c.tasks, "TaskTrigger");
    triggerObject.add<engine::BoxCollider>().isTrigger = true;
    c.poses = &scene.createRoot("Poses");
    // With the parent shifted and turned, local and world values differ: pose 0 is at local (0, 0,
    // 0) but at world (0, 0, 50). A placement that copied local values would therefore miss its
    // target.
    c.poses->setLocalPosition({0.0f, 0.0f, 50.0f});
    c.poses->setLocalEulerAngles({0.0f, 90.0f, 0.0f});
    for (int i = 0; i < 11; ++i) {
        SceneObject& pose = make(*c.poses, "Pose" + std::to_string(i));
        pose.setLocalPosition({float(i), 0.0f, float(i) * 2.0f});
        pose.setLocalEulerAngles({0.0f, float(i) * 10.0f, 0.0f});
        c.poseEntries.push_back(&pose);
    }

    // --- scripts -----------------------------------------------------------------------------------
    SceneObject& scripts = scene.createRoot("Scripts");
    // All the scripts exist before any is wired, since they refer to one another: the dialogs need
    // the selection, the selection needs the trigger, and the trigger needs the director and the
    // dialogs.
    c.dialogues = &make(scripts, "Dialogues").add<game::Dialogues>();
    c.director = &make(scripts, "GameController").add<game::GameControllerScript>();
    c.selection = &make(scripts, "LevelSelection").add<game::SelectionScene>();
    c.objective = &make(scripts, "TextChanger").add<game::TextChangerScript>();
    c.trigger = &triggerObject.add<game::TaskTrigger>();
    c.loading = &c.loadPannel->add<game::LoadingScript>();

    game::Dialogues& d = *c.dialogues;
    d.levelCompleted = c.levelCompleted;
    d.levelComplete2 = c.levelComplete2;
    d.touchPannel = c.touchPannel;
    d.levelSelection23 = c.levelSelection23;
    d.carTouchPannel = c.carTouchPannel;
    d.levelSelection = c.selection;
    d.MAP = c.map;
    d.pausePannel = c.pausePannel;

    game::GameControllerScript& g = *c.director;
    g.mainCamera = c.mainCamera;
    g.thirdPersoncamera = c.thirdPersoncamera;
    // The lists are filled in creation order, so an index in a script matches the number in the
    // object's name, here and for the markers and poses below.
    for (SceneObject* spot : c.spots) g.posForcamera.emplace_back(spot);
    g.carCamera = c.carCamera;
    g.sleepModels = c.sleepModels;
    g.walkModels = c.walkModels;
    g.eatingModels = c.eatingModels;
    g.raggingModels = c.raggingModels;
    g.crushModels = c.crushModels;
    g.busModels = c.busModels;
    g.classInmodels = c.classInmodels;
    g.resturantModels = c.resturantModels;
    g.talkingModels = c.talkingModels;
    g.danceModels = c.danceModels;
    g.dancePoolmodels = c.dancePoolmodels;
    g.followersModels.emplace_back(c.follower);
    g.boysModel = c.boysModel;
    g.girlsModel = c.girlsModel;
    g.modelPosition.emplace_back(c.modelPosition);
    g.schoolBus = c.schoolBus;
    g.danceBar = c.danceBar;
    g.kitcehnInterior = c.kitcehnInterior;
    g.snacksonTable = c.snacksonTable;
    g.snackonHandboy = c.snackonHandboy;
    g.snackonHandgirl = c.snackonHandgirl;
    g.snackonDining = c.snackonDining;
    g.carModel = c.carModel;
    g.alarmBtn = c.alarmBtn;
    g.pickUpBTN = c.pickUpBTN;
    g.controllerPannel = c.controllerPannel;
    g.touchControlsCanvas = c.touchControlsCanvas;
    g.charatControll = c.charatControll;
    g.carControll = c.carControll;
    g.steamPart = c.steamPart;
    g.showeSound = c.showeSound;
    g.heartPart = c.heartPart;
    g.heartPart2 = c.heartPart2;
    g.pannelShow = c.dialogues;
    g.textchanger = c.objective;

    game::TaskTrigger& t = *c.trigger;
    t.gmController = c.director;
    for (SceneObject* marker : c.markers) t.taskIndication.emplace_back(marker);
    t.pannelShow = c.dialogues;
    t.gameComplete = c.gameComplete;
    t.walkModels = c.walkModels;
    t.touchPannel = c.touchPannel;
    // All eleven poses go in, because some level starts use entry 10.
    for (SceneObject* pose : c.poseEntries) t.positionForCHarat.emplace_back(pose);

    game::SelectionScene& s = *c.selection;
    // One button, lock and pose for each of the ten levels; pose 10 is left out of this list. The
    // loop relies on the level buttons and locks made above being exactly as many.
    for (int i = 0; i < 10; ++i) {
        s.buttons.emplace_back(c.levelButtons[std::size_t(i)]);
        s.unbuttons.emplace_back(c.locks[std::size_t(i)]);
        s.characterPos.emplace_back(c.poseEntries[std::size_t(i)]);
    }
    s.camerPos.emplace_back(c.spots[0]);
    s.walkModels = c.walkModels;
    s.can = c.levelSelection23;
    s.mainCamera = c.mainCamera;
    s.thirdpersonCamera = c.thirdPersoncamera;
    s.canCharactercontrolls = c.touchControlsCanvas;
    s.sleepModel = c.sleepModels;
    s.canPannel = c.canPannel;
    s.level1Btn = c.level1Btn;
    s.taskPos = c.trigger;
    s.loadPannel = c.loadPannel;

    game::LoadingScript& l = *c.loading;
    l.loadbar = &loadbar;
    l.loadPannel = c.loadPannel;
    l.setbtn = c.setbtn;
    l.enviroment = c.environment;
    l.levelSelection = c.selection;
    l.textChanger = c.objective;

    game::TextChangerScript& o = *c.objective;
    for (int k = 0; k < 12; ++k) o.numberofStrings.push_back("Objective " + std::to_string(k));
    // The label was given its Text in the canvas part, so this lookup finds one.
    o.showDialogue = c.label->get<engine::Text>();
}

} // namespace

// Reads the chosen character at the time of the call, so the answer follows a later change of
// selectednum. The group must not be null and needs a child at that index.
SceneObject& Cast::chosen(SceneObject* group) const {
    return group->child(static_cast<std::size_t>(game::CharacterSelection::selectednum));
}

SceneObject& Cast::playerBody() const {
    return chosen(walkModels);
}

// Goes through the markers in ascending order, so a test can compare the whole result with a
// literal list; {4} means marker 4 is shown and no other.
std::vector<int> Cast::shownMinimapMarkers() const {
    std::vector<int> shown;
    for (int n = 0; n < 24; ++n)
        if (minimap(n).shown()) shown.push_back(n);
    return shown;
}

void GameplayTest::SetUp() {
    // mkdtemp() writes the unique folder name over the X's, so it needs a modifiable string.
    // dataDir is set only after it succeeds.
    std::string pattern = (std::filesystem::temp_directory_path() / "level-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dataDir = pattern;
    engine::setDataFolder(dataDir);
    // The resets are registered before resetRun() so that they take part in it, and the statics
    // are reset before load() picks the character.
    game::registerLevelResets();
    game::addRunReset(&game::resetFrontendStatics);
    game::resetRun();
    // The gameplay scene is added first because load() asks for scene 0. The builder captures the
    // fixture, so each load fills the same `cast`.
    world.addScene("GamePlay", [this](engine::Scene& scene) { build(scene, cast); });
    world.addScene("MainMenu", [](engine::Scene& scene) { scene.createRoot("Menu"); });
    load(0);
}

void GameplayTest::TearDown() {
    // With an error code, remove_all() reports a failure instead of throwing, so a leftover folder
    // does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
}

void GameplayTest::load(int character) {
    // The character is chosen before the scene loads, so scripts see it from their first frame. A
    // failed assertion below leaves only load(), and the calling test carries on.
    game::CharacterSelection::selectednum = character;
    ASSERT_TRUE(world.loadSceneNow(0));
    world.runFrame();
}

void GameplayTest::frames(int n) {
    // At 60 frames a second, 300 frames are 5 s of game time. Zero or a negative count runs
    // nothing.
    for (int i = 0; i < n; ++i) world.runFrame();
}

// Calls the trigger's handler directly, without moving the body or involving physics. The body
// must have a collider, since the lookup is dereferenced unchecked.
void GameplayTest::contact(SceneObject& body) {
    cast.trigger->onTriggerEnter(*body.get<engine::Collider>());
}

void GameplayTest::startLevel(int level) {
    // The level number has to be set first, because TaskingPosition() chooses the start marker and
    // the placements from it.
    game::SelectionScene::levelNum = level;
    cast.trigger->TaskingPosition();
}

} // namespace leveltest
