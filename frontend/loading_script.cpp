/*
 * Fills a bar by one step a frame and, on the step that reaches 1, swaps the loading panel for the
 * level. The static ischeckloadbar gates the stepping: onEnable raises it, onUpdate steps only
 * while it is set, and the finishing step lowers it.
 */
#include "frontend/loading_script.h"

#include "engine/core/log.h"
#include "frontend/selection_scene.h"
#include "level/text_changer_script.h"
#include "state/game_manager.h"
#include "state/reset_run.h"

namespace game {

bool LoadingScript::ischeckloadbar = false;
const StartValues loadingScriptStarts(LoadingScript::ischeckloadbar);

void LoadingScript::onEnable() {
    loadbar->setFillAmount(0.0f);
    // Takes the first of the 40 steps at once, leaving 39 to onUpdate. One step cannot finish the
    // bar, so raising the flag afterwards undoes nothing.
    fillimage();
    ischeckloadbar = true;
    setbtn->setActive(false);
    engine::log().info("Working or not");
}

void LoadingScript::onUpdate() {
    if (ischeckloadbar) fillimage();
}

void LoadingScript::fillimage() {
    // The step is a 32-bit float and the image clamps: the sum passes 1 on the 40th step and reads 1.
    if (loadbar->fillAmount() != 1.0f) loadbar->setFillAmount(loadbar->fillAmount() + 0.02555f);
    if (loadbar->fillAmount() == 1.0f) {
        enviroment->setActive(true);
        levelSelection->levelFun();
        // Lowered along with emptying the bar: were it still set, a further update would start
        // filling again from 0.
        ischeckloadbar = false;
        loadPannel->setActive(false);
        loadbar->setFillAmount(0.0f);
        textChanger->TextChangerFun(SelectionScene::levelNum);
        if (GameManager::Instance().currentLevel == 1) setbtn->setActive(true);
    }
}

void LoadingScript::bind(engine::Binder<LoadingScript>& b) {
    b.field("loadbar", &LoadingScript::loadbar)
        .field("loadPannel", &LoadingScript::loadPannel)
        .field("setbtn", &LoadingScript::setbtn)
        .field("enviroment", &LoadingScript::enviroment)
        .field("levelSelection", &LoadingScript::levelSelection)
        .field("textChanger", &LoadingScript::textChanger)
        .method("fillimage", &LoadingScript::fillimage)
        .staticField("ischeckloadbar", &LoadingScript::ischeckloadbar);
}

} // namespace game
