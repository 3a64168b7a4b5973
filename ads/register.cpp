/*
 * Enters AdsSDK in the class registry and hooks the clearing of its static `instance` into the run
 * reset.
 */
#include "ads/register.h"

#include "ads/ads_sdk.h"
#include "engine/scene/binder.h"
#include "state/reset_run.h"

namespace game {

void registerAdsClasses(engine::Registry& registry) {
    registry.add<AdsSDK>("AdsSDK");
    addRunReset(&resetAdsStatics);
}

void resetAdsStatics() {
    AdsSDK::instance = nullptr;
}

} // namespace game
