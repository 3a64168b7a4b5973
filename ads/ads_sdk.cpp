#include "ads/ads_sdk.h"

namespace game {

engine::Ref<AdsSDK> AdsSDK::instance;

void AdsSDK::ShowBanner() {}
void AdsSDK::HideBanner() {}
void AdsSDK::ShowAdBeforeGamePlay() {}
void AdsSDK::ShowAdAfterGamePlay() {}
void AdsSDK::ShowRewardedVideoAd() {}
bool AdsSDK::isRewardVideoAvailable() { return false; }
void AdsSDK::MoreGames() {}
void AdsSDK::RateUsRUL() {}

void AdsSDK::bind(engine::Binder<AdsSDK>&) {}

} // namespace game
