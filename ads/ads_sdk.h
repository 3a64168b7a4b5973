#pragma once
// AdsSDK: the ad manager. One instance lives for the whole run and survives scene loads; it loads
// banners, interstitials and rewarded videos from AdMob and Audience Network ahead of time, logs
// every network event, and decides which network's ad is shown when. It gives no reward and calls
// back into no other game class. The networks themselves are the engine's (engine/ads/).
#include <memory>
#include <string>

#include "engine/ads/networks.h"
#include "engine/core/ref.h"
#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace game {

class AdsSDK : public engine::Script {
public:
    // --- settings (the scene may set them) -------------------------------------------------------
    std::string fbAndroidBannerID = "YOUR_PLACEMENT_ID";
    std::string fbAndroidInterstitalID = "YOUR_PLACEMENT_ID";
    std::string fbAndroidRewardedID = "YOUR_PLACEMENT_ID";
    std::string AdmobAndroidAppID = "ca-app-pub-3940256099942544~3347511713";
    std::string AdmobAndroidBannerID = "ca-app-pub-3940256099942544/6300978111";
    std::string AdmobAndroidInterstitialID = "ca-app-pub-3940256099942544/1033173712";
    std::string AdmobAndroidRewardedVideoID = "ca-app-pub-3940256099942544/5224354917";
    std::string moreGamesGooglePlay;
    std::string rateUsGooglePlay;
    std::string fbIOSBannerID = "YOUR_PLACEMENT_ID";
    std::string fbIOSInterstitalID = "YOUR_PLACEMENT_ID";
    std::string fbIOSRewardedID = "YOUR_PLACEMENT_ID";
    std::string AdmobIOSAppID = "ca-app-pub-3940256099942544~1458002511";
    std::string AdmobIOSBannerID = "ca-app-pub-3940256099942544/2934735716";
    std::string AdmobIOSInterstitialID = "ca-app-pub-3940256099942544/4411468910";
    std::string AdmobIOSRewardedVideoID = "ca-app-pub-3940256099942544/1712485313";
    std::string moreGamesIOS;
    std::string rateUsIOS;
    // The store's app-details page; RateUsRUL appends rateUsGooglePlay to it.
    std::string storeAppDetailsAddress = "https://play.google.com/store/apps/details?id=";

    static engine::Ref<AdsSDK> instance;

    // --- display policy --------------------------------------------------------------------------
    void ShowBanner();
    void HideBanner();
    void ShowAdBeforeGamePlay();
    void ShowAdAfterGamePlay();
    void ShowRewardedVideoAd();
    bool isRewardVideoAvailable();
    void MoreGames();
    void RateUsRUL();

    // --- AdMob event handlers --------------------------------------------------------------------
    void HandleOnAdLoaded(engine::AdMobAd& sender, const engine::AdEventArgs& args);
    void HandleOnBannerAdFailedToLoad(engine::AdMobAd& sender, const engine::AdFailedToLoadEventArgs& args);
    void HandleOnInterstitialAdLoaded(engine::AdMobAd& sender, const engine::AdEventArgs& args);
    void HandleOnInterstitialAdFailedToLoad(engine::AdMobAd& sender,
                                            const engine::AdFailedToLoadEventArgs& args);

    static void bind(engine::Binder<AdsSDK>& b);

protected:
    void onCreate() override;
    void onStart() override;

private:
    void LoadFBBanner();
    void LoadFBInterstitial();
    void LoadFBRewardedVideo();
    void RequestAdmobBanner();
    void RequestAdmobInterstitial();
    void RequestAdmobRewardBasedVideo();
    void HandleShowResult(engine::VideoShowResult result);

    std::shared_ptr<engine::AudienceBannerView> adView;
    engine::AdPosition currentAdViewPosition = engine::AdPosition::Top;
    std::shared_ptr<engine::AudienceInterstitial> interstitialAd;
    std::shared_ptr<engine::AdMobBanner> bannerView;
    std::shared_ptr<engine::AdMobInterstitial> interstitial;
    std::shared_ptr<engine::AdMobRewardedVideo> rewardBasedVideo;
    std::shared_ptr<engine::AudienceRewardedVideo> rewardedVideoAd;
    bool isLoaded = false;
    bool didClose = false;
    std::string placementId = "rewardedVideo";
    int videoAdsCalls = 0;
    int InterAdsCalls = 0;
};

} // namespace game
