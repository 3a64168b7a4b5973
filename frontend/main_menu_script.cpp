/*
 * Connects the menu buttons to scene loading, the ad manager and a quit confirmation. Exit only
 * opens the panel; yes quits and no closes it again. The ad manager is optional: where
 * AdsSDK::instance is null, the banner and rating calls are replaced by a warning.
 */
#include "frontend/main_menu_script.h"

#include "ads/ads_sdk.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "level/click_sound.h"

namespace game {

void MainMenuScript::onStart() {
    if (!AdsSDK::instance) {
        engine::log().warning("No ad manager: the banner is not shown");
        return;
    }
    AdsSDK::instance->ShowBanner();
}

void MainMenuScript::playbtnfun() {
    // This name means the character screen's scene, not the SelectionScene class, whose script
    // runs in the gameplay scene.
    world().loadScene("SelectionScene");
    playClickSound(world());
}

void MainMenuScript::ratebtnfun() {
    if (AdsSDK::instance)
        AdsSDK::instance->RateUsRUL();
    else
        engine::log().warning("No ad manager: the store page is not opened");
    // The click plays whether or not there was an ad manager to call.
    playClickSound(world());
}

void MainMenuScript::exitbtnfun() {
    exitpannel->setActive(true);
    playClickSound(world());
}

void MainMenuScript::nobtn() {
    exitpannel->setActive(false);
    playClickSound(world());
}

void MainMenuScript::yesbtn() {
    world().quit();
    playClickSound(world());
}

void MainMenuScript::bind(engine::Binder<MainMenuScript>& b) {
    b.field("exitpannel", &MainMenuScript::exitpannel)
        .method("playbtnfun", &MainMenuScript::playbtnfun)
        .method("ratebtnfun", &MainMenuScript::ratebtnfun)
        .method("exitbtnfun", &MainMenuScript::exitbtnfun)
        .method("nobtn", &MainMenuScript::nobtn)
        .method("yesbtn", &MainMenuScript::yesbtn);
}

} // namespace game
