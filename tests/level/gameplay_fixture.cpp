/*
 * Builds a fresh gameplay world for each test and gives the tests short calls to drive it. SetUp
 * registers the script classes and adds a builder that loads the scene file and then looks up
 * every object by path into `cast`. Each load runs that builder again, so `cast` follows the
 * newest scene, and pointers a test copied from it earlier belong to the previous one. The chosen
 * character, the level number and the task chain are reached through statics or through the
 * scripts in `cast`, so a scene must be loaded before the other helpers are used.
 */
#include "tests/level/gameplay_fixture.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app/game.h"
#include "engine/scene/scene_file.h"
#include "engine/services/paths.h"
#include "frontend/character_selection.h"
#include "frontend/register.h"
#include "level/register.h"
#include "state/reset_run.h"

namespace leveltest {
namespace {

// Relative to the working directory, so the tests have to start from the project root.
constexpr const char* kScene = "tests/level/gameplay_fixture.json";

// Throws with the missing path in the message, so a renamed object in the scene file shows up by
// name instead of as a null pointer in some later test.
SceneObject& at(const engine::Scene& scene, const std::string& path) {
    SceneObject* o = scene.findPath(path);
    if (!o) throw std::runtime_error(std::string(kScene) + " has no " + path);
    return *o;
}

// The cast of a freshly built scene, by the paths of tests/level/gameplay_fixture.json.
Cast castOf(const engine::Scene& scene) {
    const auto o = [&](const std::string& path) { return &at(scene, path); };
    Cast c;
    c.click = o("Click");
    c.touchControlsCanvas = o("Canvas/TouchControls");
    c.touchPannel = o("Canvas/TouchPannel");
    c.carTouchPannel = o("Canvas/CarTouchPannel");
    c.controllerPannel = o("Canvas/ControllerPannel");
    c.charatControll = o("Canvas/CharatControll");
    c.carControll = o("Canvas/CarControll");
    c.level1Btn = o("Canvas/Level1Btn");
    c.alarmBtn = o("Canvas/Level1Btn/AlarmBtn");
    c.pickUpBTN = o("Canvas/PickUpBTN");
    c.canPannel = o("Canvas/CanPannel");
    c.levelCompleted = o("Canvas/LevelCompleted");
    c.levelComplete2 = o("Canvas/LevelComplete2");
    c.levelSelection23 = o("Canvas/LevelSelection");
    // Names count from 1 but the vectors from 0: Level1 is levelButtons[0] and Level10 is
    // levelButtons[9]. The lock is taken as the button's first child, so the child order in the
    // scene file matters.
    for (int i = 1; i <= 10; ++i) {
        SceneObject* button = o("Canvas/LevelSelection/Level" + std::to_string(i));
        c.levelButtons.push_back(button->get<engine::Button>());
        c.locks.push_back(&button->child(0));
    }
    c.map = o("Canvas/MAP");
    c.pausePannel = o("Canvas/PausePannel");
    c.gameComplete = o("Canvas/GameComplete");
    c.setbtn = o("Canvas/SetBtn");
    c.label = o("Canvas/Objective");
    c.loadPannel = o("Canvas/LoadPannel");
    c.mainCamera = o("MainCamera");
    c.thirdPersoncamera = o("ThirdPersonCamera");
    c.carCamera = o("CarCamera");
    for (int i = 0; i < 11; ++i) c.spots.push_back(o("CameraSpots/Spot" + std::to_string(i)));
    c.sleepModels = o("Models/Sleep");
    c.walkModels = o("Models/Walk");
    c.eatingModels = o("Models/Eating");
    c.raggingModels = o("Models/Ragging");
    c.crushModels = o("Models/Crush");
    c.busModels = o("Models/Bus");
    c.classInmodels = o("Models/ClassIn");
    c.resturantModels = o("Models/Resturant");
    c.talkingModels = o("Models/Talking");
    c.danceModels = o("Models/Dance");
    c.dancePoolmodels = o("Models/DancePool");
    c.follower = o("Models/Follower");
    c.boysModel = o("Models/Boys");
    c.girlsModel = o("Models/Girls");
    c.modelPosition = o("Models/ModelPosition");
    c.stranger = o("Stranger");
    c.schoolBus = o("Props/SchoolBus");
    c.danceBar = o("Props/DanceBar");
    c.kitcehnInterior = o("Props/Kitchen");
    c.snacksonTable = o("Props/SnacksOnTable");
    c.snackonHandboy = o("Props/SnackOnHandBoy");
    c.snackonHandgirl = o("Props/SnackOnHandGirl");
    c.snackonDining = o("Props/SnackOnDining");
    c.carModel = o("Props/Car");
    c.environment = o("Props/Environment");
    c.steamPart = o("Props/Steam")->get<engine::ParticleSystem>();
    c.showeSound = o("Props/ShowerSound")->get<engine::AudioSource>();
    c.heartPart = o("Props/Hearts")->get<engine::ParticleSystem>();
    c.heartPart2 = o("Props/Hearts2")->get<engine::ParticleSystem>();
    c.tasks = o("Tasks");
    // Task names count from 0, so markers[n] is Task n, up to Task23; shownMinimapMarkers walks
    // the same 24.
    for (int n = 0; n < 24; ++n) c.markers.push_back(o("Tasks/Task" + std::to_string(n)));
    c.poses = o("Poses");
    for (int i = 0; i < 11; ++i) c.poseEntries.push_back(o("Poses/Pose" + std::to_string(i)));
    c.dialogues = o("Scripts/Dialogues")->get<game::Dialogues>();
    c.director = o("Scripts/GameController")->get<game::GameControllerScript>();
    c.selection = o("Scripts/LevelSelection")->get<game::SelectionScene>();
    c.objective = o("Scripts/TextChanger")->get<game::TextChangerScript>();
    c.trigger = o("Tasks/TaskTrigger")->get<game::TaskTrigger>();
    // Reads `c.loadPannel`, so it has to come after that lookup.
    c.loading = c.loadPannel->get<game::LoadingScript>();
    return c;
}

} // namespace

// The static is read at each call, so the result follows the last choice; the group needs a child
// at that index, in the same character order as the other groups.
SceneObject& Cast::chosen(SceneObject* group) const {
    return group->child(static_cast<std::size_t>(game::CharacterSelection::selectednum));
}

SceneObject& Cast::playerBody() const {
    return chosen(walkModels);
}

std::vector<int> Cast::shownMinimapMarkers() const {
    std::vector<int> shown;
    for (int n = 0; n < 24; ++n)
        if (minimap(n).shown()) shown.push_back(n);
    return shown;
}

void GameplayTest::SetUp() {
    // mkdtemp overwrites the six X's in place, which is why the pattern is a mutable string and is
    // only copied to `dataDir` afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "level-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dataDir = pattern;
    engine::setDataFolder(dataDir);
    game::resetRun();
    game::registerAllClasses(registry);
    // Added first, so it has index 0, the one `load` asks for. The lookup must follow `build`,
    // since the paths exist only once the objects do.
    world.addScene("GamePlay",
                   [this, build = engine::sceneFileBuilder(registry, kScene)](engine::Scene& scene) {
                       build(scene);
                       cast = castOf(scene);
                   });
    world.addScene("MainMenu", [](engine::Scene& scene) { scene.createRoot("Menu"); });
    load(0);
}

void GameplayTest::TearDown() {
    // The error code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
}

void GameplayTest::load(int character) {
    // Set before the load, so anything that reads the choice during the build or the first frame
    // already sees this character.
    game::CharacterSelection::selectednum = character;
    ASSERT_TRUE(world.loadSceneNow(0)) << (log.lines().empty() ? "" : log.lines().back().text);
    world.runFrame();
}

void GameplayTest::frames(int n) {
    for (int i = 0; i < n; ++i) world.runFrame();
}

// Calls the trigger's handler directly, without moving the body or stepping physics. The body
// needs a collider, and the test must run a frame afterwards to see the effect.
void GameplayTest::contact(SceneObject& body) {
    cast.trigger->onTriggerEnter(*body.get<engine::Collider>());
}

void GameplayTest::startLevel(int level) {
    // The level travels through the static, not as an argument, so it is set before this call.
    game::SelectionScene::levelNum = level;
    cast.trigger->TaskingPosition();
}

} // namespace leveltest
