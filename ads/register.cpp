/*
 * Makes AdsSDK known to the engine's registry under its class name.
 */
#include "ads/register.h"

#include "ads/ads_sdk.h"
#include "engine/scene/binder.h"

namespace game {

void registerAdsClasses(engine::Registry& registry) {
    registry.add<AdsSDK>("AdsSDK");
}

} // namespace game
