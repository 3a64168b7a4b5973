// The front-end and world scripts as scene files write them: fields and button operations by their
// registered names, and the least sizes and child counts that the scripts rely on refused when short.
#include <string>

#include "ads/ads_sdk.h"
#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/ui.h"
#include "front_fixture.h"
#include "frontend/character_selection.h"
#include "frontend/end_screen.h"
#include "frontend/main_menu_script.h"
#include "level/world_scripts.h"

namespace {

class SceneContent : public fixture::AppRun {
protected:
    // Registration comes before any test adds a scene, because the loader and the validator look
    // up component types and button methods by name in this registry.
    void SetUp() override {
        AppRun::SetUp();
        engine::registerEngineClasses(registry);
        game::registerLevelWorldScripts(registry);
        game::registerFrontendClasses(registry);
    }
    // Looks in the current scene on each call, so it also works after a reload. The path must name
    // an object that has a Button, since neither lookup is checked for null.
    engine::Button& button(const char* path) {
        return *world().currentScene()->findPath(path)->get<engine::Button>();
    }

    engine::Registry registry;
};

// Boy is index 0 and Girl index 1 in the characters list, so one press of Next followed by Confirm
// should store 1. The class and method strings must match the registered names exactly.
constexpr const char* kCharacterScreen = R"({"objects": [
  {"name": "Click", "components": [{"type": "AudioSource"}]},
  {"name": "Boy"}, {"name": "Girl", "active": false},
  {"name": "Screen", "components": [{"type": "CharacterSelection", "characters": ["Boy", "Girl"]}]},
  {"name": "Next", "components": [{"type": "Button", "onClick": [
    {"target": "Screen", "class": "CharacterSelection", "method": "nextfun"}]}]},
  {"name": "Confirm", "components": [{"type": "Button", "onClick": [
    {"target": "Screen", "class": "CharacterSelection", "method": "Selected"}]}]}
]})";

TEST_F(SceneContent, ButtonsCallTheScreenByName) {
    world().addScene("SelectionScene", [this](engine::Scene& scene) {
        engine::loadSceneText(scene, kCharacterScreen, "SelectionScene.json", registry);
    });
    // An empty scene is enough, since it only has to exist as the place Confirm leads to.
    world().addScene("GamePlay", [](engine::Scene&) {});
    ASSERT_TRUE(world().loadSceneNow(0));
    frames(1);
    ASSERT_TRUE(button("Next").press());
    ASSERT_TRUE(button("Confirm").press());
    EXPECT_EQ(game::CharacterSelection::selectednum, 1);
    // The scene is checked after one more frame, which gives the change requested by Confirm time
    // to happen.
    frames(1);
    EXPECT_EQ(world().currentScene()->name(), "GamePlay");
}

TEST_F(SceneContent, ShortContentIsRefusedWithTheFieldNamed) {
    // field is the text that the error message must contain, so a refusal for some other reason
    // does not pass.
    struct Case {
        const char* text;
        const char* field;
    };
    // Each text has one shortfall: one character where two are needed, eleven strings where index
    // 11 calls for twelve, a model parent with a single child, and a bar object without an Image.
    const Case cases[] = {
        {R"({"objects": [{"name": "Boy"},
            {"name": "S", "components": [{"type": "CharacterSelection", "characters": ["Boy"]}]}]})",
         "CharacterSelection.characters"},
        {R"({"objects": [{"name": "L", "components": [{"type": "Text"}]},
            {"name": "T", "components": [{"type": "TextChangerScript", "showDialogue": "L",
              "numberofStrings": ["", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"]}]}]})",
         "TextChangerScript.numberofStrings"},
        {R"({"objects": [{"name": "Walk", "children": [{"name": "Boy"}]},
            {"name": "S", "components": [{"type": "SelectionScene", "walkModels": "Walk"}]}]})",
         "SelectionScene.walkModels"},
        {R"({"objects": [{"name": "Label"},
            {"name": "S", "components": [{"type": "LoadingScript", "loadbar": "Label"}]}]})",
         "LoadingScript.loadbar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The text is only validated here, so no scene has to be added or loaded. A text accepted
        // without an error would fail the search below.
        const std::string error = engine::validateSceneText(c.text, "GamePlay.json", registry);
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

// The way out as the menu's scene file writes it: Yes quits on the desktop; a player that cannot
// close (the browser's) shows the end screen instead, and Play again starts the menu anew.
constexpr const char* kMenuWithEnd = R"({"objects": [
  {"name": "Click", "components": [{"type": "AudioSource"}]},
  {"name": "Canvas", "children": [
    {"name": "Menu", "components": [{"type": "MainMenuScript", "exitpannel": "Canvas/ExitPanel"}]},
    {"name": "ExitPanel", "active": false, "children": [
      {"name": "YesButton", "components": [{"type": "Button", "onClick": [
        {"target": "Canvas/Menu", "class": "MainMenuScript", "method": "yesbtn"}]}]}]},
    {"name": "EndScreen", "active": false, "components": [{"type": "EndScreen"}], "children": [
      {"name": "PlayAgainButton", "components": [{"type": "Button", "onClick": [
        {"target": "Canvas/EndScreen", "class": "EndScreen", "method": "PlayAgainBtnFun"}]}]}]}]}
]})";

TEST_F(SceneContent, LeavingQuitsOrShowsTheEndScreenWhosePlayAgainStartsTheMenuAnew) {
    for (const bool pageCannotClose : {false, true}) {
        SCOPED_TRACE(pageCannotClose ? "browser" : "desktop");
        relaunch();
        world().addScene("MainMenu", [this](engine::Scene& scene) {
            engine::loadSceneText(scene, kMenuWithEnd, "MainMenu.json", registry);
        });
        // The handler's result decides what quitting does: true means the end screen took over and
        // no quit is requested, while false lets the quit go ahead.
        if (pageCannotClose) world().setQuitHandler([this] { return game::EndScreen::show(world()); });
        world().createObject("AdsManager").add<game::AdsSDK>();
        ASSERT_TRUE(world().loadSceneNow(0));
        frames(60); // the networks fill their first loads; the menu's banner is up
        ASSERT_TRUE(world().adNetworks().bannerOnScreen());
        engine::Scene* menu = world().currentScene();
        // The number is kept because the menu pointer must not be used once the scene has been
        // reloaded. Comparing pointers would also be unreliable, as a new scene may get the old
        // one's address.
        const int menuLoad = menu->id();
        // The Yes button sits in a panel that starts inactive, so the panel has to be opened
        // before the button can be pressed.
        world().find("Menu")->get<game::MainMenuScript>()->exitbtnfun();
        ASSERT_TRUE(button("Canvas/ExitPanel/YesButton").press());
        EXPECT_EQ(world().quitRequested(), !pageCannotClose);
        EXPECT_EQ(menu->findPath("Canvas/EndScreen")->activeInHierarchy(), pageCannotClose);
        // On the desktop the run ends with the quit request, and the rest concerns the end screen
        // alone.
        if (!pageCannotClose) continue;
        EXPECT_FALSE(world().adNetworks().bannerOnScreen()) << "no banner over the thanks";
        ASSERT_TRUE(button("Canvas/EndScreen/PlayAgainButton").press());
        frames(60);
        EXPECT_TRUE(world().adNetworks().bannerOnScreen()) << "the menu's banner again";
        EXPECT_NE(world().currentScene()->id(), menuLoad) << "the menu is loaded anew";
        EXPECT_EQ(world().currentScene()->name(), "MainMenu");
        // The scene is built from the text again, where the end screen is inactive, so nothing of
        // the earlier showing remains.
        EXPECT_FALSE(world().currentScene()->findPath("Canvas/EndScreen")->activeSelf());
        EXPECT_FALSE(world().quitRequested());
    }
}

TEST_F(SceneContent, AScreenWithoutAnEndScreenStillQuits) {
    world().addScene("SelectionScene", [this](engine::Scene& scene) {
        engine::loadSceneText(scene, kCharacterScreen, "SelectionScene.json", registry);
    });
    // The same handler as in the browser case, but this scene has no EndScreen component. show
    // then has nothing to display and returns false, so the player is not left without a way out.
    world().setQuitHandler([this] { return game::EndScreen::show(world()); });
    ASSERT_TRUE(world().loadSceneNow(0));
    world().quit();
    // Checked without running a frame, since the request is recorded during the quit call.
    EXPECT_TRUE(world().quitRequested());
}

} // namespace
