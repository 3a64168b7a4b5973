#pragma once
// AdsSDK: the ad manager. One instance lives for the whole run and survives scene loads; it loads
// banners, interstitials and rewarded videos from the three networks and decides which is shown when.
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace game {

class AdsSDK : public engine::Script {
public:
    static engine::Ref<AdsSDK> instance;

    void ShowBanner();
    void HideBanner();
    void ShowAdBeforeGamePlay();
    void ShowAdAfterGamePlay();
    void ShowRewardedVideoAd();
    bool isRewardVideoAvailable();
    void MoreGames();
    void RateUsRUL();

    static void bind(engine::Binder<AdsSDK>& b);
};

} // namespace game
