#pragma once
// LoadingScript: the loading bar on the loading panel. Enabling the panel starts the bar; it grows by a
// fixed step every frame, and on the step that fills it the level is set up and its objective typed.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"
#include "engine/ui/ui.h"

namespace game {

class SelectionScene;
class TextChangerScript;

class LoadingScript : public engine::Script {
public:
    static bool ischeckloadbar; // true while the bar is filling

    engine::Ref<engine::Image> loadbar;
    engine::Ref<engine::SceneObject> loadPannel;
    engine::Ref<engine::SceneObject> setbtn; // shown after loading level 1 only
    engine::Ref<engine::SceneObject> enviroment;
    engine::Ref<SelectionScene> levelSelection;
    engine::Ref<TextChangerScript> textChanger;

    void onEnable() override;
    void onUpdate() override;

    // One fill step.
    void fillimage();

    static void bind(engine::Binder<LoadingScript>& b);
};

} // namespace game
