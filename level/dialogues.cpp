// Dialogues: the result panels' buttons, the pause panel's buttons and the per-frame panel rule.
#include "level/dialogues.h"

#include "ads/ads_sdk.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "level/click_sound.h"
#include "state/game_data_helper.h"
#include "state/game_manager.h"
#include "state/game_save_data.h"

namespace game {

// A missing ad manager costs only the ad: callers go on to show their panel either way.
void Dialogues::AdComplete() {
    if (!AdsSDK::instance) {
        engine::log().warning("No ad manager: the after-game-play ad is skipped");
        return;
    }
    AdsSDK::instance->ShowAdAfterGamePlay();
}

void Dialogues::complefuun() {
    AdComplete();
    levelCompleted->setActive(true);
}

void Dialogues::NextBTnFUn() {
    playClickSound(world());
    // Only the newest unlocked level moves progress. With unlockLevel 5, Next on level 5 raises it
    // to 6 and saves; Next after replaying level 3 leaves it at 5 and writes nothing.
    if (GameManager::Instance().currentLevel == GameSaveData::Instance().unlockLevel) {
        GameSaveData::Instance().unlockLevel += 1;
        const ProgressResult saved = GameDataHelper::SaveProgess();
        // A failed save is logged and nothing more: the raised unlockLevel stays in memory and the
        // level selection still opens.
        if (!saved) engine::log().error("Progress not saved: " + saved.reason);
    }
    engine::log().info("vedio Adds");
    levelCompleted->setActive(false);
    levelComplete2->setActive(false);
    levelSelection23->setActive(true);
    levelSelection->startUp();
}

// Goes through the level selection's own button handler with the current levelNum, so a replay
// starts the way a picked level does.
void Dialogues::ReplayBtnFUn() {
    playClickSound(world());
    levelSelection->LevelSelectionBtnFun(SelectionScene::levelNum);
    levelCompleted->setActive(false);
    levelComplete2->setActive(false);
}

void Dialogues::HomeBtnFUn() {
    playClickSound(world());
    levelCompleted->setActive(false);
    levelComplete2->setActive(false);
    world().loadScene("MainMenu");
}

// The touch panels are not hidden here; onUpdate does that as long as the pause panel is active.
void Dialogues::PauseBTnFun() {
    AdComplete();
    pausePannel->setActive(true);
}

void Dialogues::ResumeBtnFUn() {
    // The pause panel has to go as well as the touch panel coming back, since onUpdate would hide
    // the touch panel again while the pause panel is active.
    pausePannel->setActive(false);
    touchPannel->setActive(true);
}

// The touch panels are only ever hidden here, never shown, so closing a dialog does not bring them
// back by itself. The map is written on every update: it is off while the level-complete and
// level-selection panels are both active and on otherwise, so a change made to it elsewhere lasts
// only until the next update.
void Dialogues::onUpdate() {
    if (levelCompleted->activeInHierarchy() || pausePannel->activeInHierarchy()) {
        touchPannel->setActive(false);
        carTouchPannel->setActive(false);
    }
    if (levelCompleted->activeInHierarchy() && levelSelection23->activeInHierarchy())
        MAP->setActive(false);
    else
        MAP->setActive(true);
}

void Dialogues::bind(engine::Binder<Dialogues>& b) {
    b.field("levelCompleted", &Dialogues::levelCompleted)
        .field("levelComplete2", &Dialogues::levelComplete2)
        .field("touchPannel", &Dialogues::touchPannel)
        .field("levelSelection23", &Dialogues::levelSelection23)
        .field("carTouchPannel", &Dialogues::carTouchPannel)
        .field("levelSelection", &Dialogues::levelSelection)
        .field("MAP", &Dialogues::MAP)
        .field("pausePannel", &Dialogues::pausePannel)
        .method("complefuun", &Dialogues::complefuun)
        .method("NextBTnFUn", &Dialogues::NextBTnFUn)
        .method("ReplayBtnFUn", &Dialogues::ReplayBtnFUn)
        .method("HomeBtnFUn", &Dialogues::HomeBtnFUn)
        .method("PauseBTnFun", &Dialogues::PauseBTnFun)
        .method("ResumeBtnFUn", &Dialogues::ResumeBtnFUn);
}

} // namespace game
