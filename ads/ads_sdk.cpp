// The ad manager and its display policy.
//
// Sections: creation and start · loaders · Audience Network callbacks · AdMob handlers ·
// display policy · binding
#include "ads/ads_sdk.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/services/device.h"
#include "state/reset_run.h"

namespace game {

// Loads ads from Audience Network and AdMob ahead of time, and picks which network's ad appears
// whenever the game reaches a point for one. Starting the manager sets up AdMob, then fires the
// loaders; their callbacks come back later and update the ad pointers, isLoaded and didClose,
// which the display methods consult. Audience Network's interstitial and rewarded video share that
// one pair of flags. Showing one of the preloaded interstitials or rewarded videos also starts
// loading its replacement. Two call counters make the networks or placements take turns at going
// first.
engine::Ref<AdsSDK> AdsSDK::instance;
// Defined after instance because static objects in one source file are initialised in the order of
// their definitions, and this one is given instance.
const StartValues adsStarts(AdsSDK::instance);

namespace {

// Turns a validity test into the word that ends the "loaded and is ..." log lines.
const char* validity(bool valid) {
    return valid ? "valid" : "invalid";
}

// A null pointer counts as invalid, so the callbacks can log an ad's state without testing the
// pointer first.
template <class Ad> bool isValid(const std::shared_ptr<Ad>& ad) {
    return ad && ad->isValid();
}

} // namespace

// --- creation and start --------------------------------------------------------------------------

void AdsSDK::onCreate() {
    // Every copy asks to be kept, even one that the next test destroys. A scene that contains its
    // own manager object would otherwise add a second one each time it loads.
    world().keepAcrossLoads(object());
    if (instance) {
        // The first manager wins. Returning here leaves instance pointing at it, along with its
        // loaded ads and its counters.
        world().destroy(object());
        return;
    }
    instance = this;
}

void AdsSDK::onStart() {
    // A development build overwrites whatever IDs and links the scene has set, so changes made to
    // those settings in the scene have no effect there. Other builds keep the scene's values.
    if (world().device().developmentBuild()) {
        fbAndroidBannerID = "YOUR_PLACEMENT_ID";
        fbAndroidInterstitalID = "YOUR_PLACEMENT_ID";
        fbAndroidRewardedID = "YOUR_PLACEMENT_ID";
        fbIOSBannerID = "YOUR_PLACEMENT_ID";
        fbIOSInterstitalID = "YOUR_PLACEMENT_ID";
        fbIOSRewardedID = "YOUR_PLACEMENT_ID";
        AdmobAndroidAppID = "ca-app-pub-3940256099942544~3347511713";
        AdmobAndroidBannerID = "ca-app-pub-3940256099942544/6300978111";
        AdmobAndroidInterstitialID = "ca-app-pub-3940256099942544/1033173712";
        AdmobAndroidRewardedVideoID = "ca-app-pub-3940256099942544/5224354917";
        AdmobIOSAppID = "ca-app-pub-3940256099942544~1458002511";
        AdmobIOSBannerID = "ca-app-pub-3940256099942544/2934735716";
        AdmobIOSInterstitialID = "ca-app-pub-3940256099942544/4411468910";
        AdmobIOSRewardedVideoID = "ca-app-pub-3940256099942544/1712485313";
        moreGamesGooglePlay = "";
        rateUsGooglePlay = "";
        moreGamesIOS = "";
        rateUsIOS = "";
    }
    world().device().setScreenSleepNever();
    // The Android app ID is passed whatever the platform; the loaders below likewise read only the
    // Android IDs.
    world().adNetworks().admob().initialize(AdmobAndroidAppID);
    // Must come before RequestAdmobRewardBasedVideo, which uses this pointer without a null test.
    // The same rewarded object then serves each later request.
    rewardBasedVideo = world().adNetworks().admob().rewardedVideo();
    // No AdMob banner is requested at start. It is the fallback, created only when the Audience
    // Network banner reports a failure.
    LoadFBBanner();
    LoadFBInterstitial();
    LoadFBRewardedVideo();
    RequestAdmobInterstitial();
    RequestAdmobRewardBasedVideo();
}

// --- loaders -------------------------------------------------------------------------------------
// The Audience Network callbacks capture `this`: the network delivers them only while the object
// they were registered with lives, and this script lives exactly as long as that object.

void AdsSDK::LoadFBBanner() {
    engine::log().info("Loading FB Banner");
    // Disposes of the old banner before its pointer is replaced; after that the manager has no way
    // left to reach it. ShowBanner comes through here on each call, so an earlier banner is
    // normal.
    if (adView) adView->dispose();
    adView = world().adNetworks().audience().createBannerView(fbAndroidBannerID,
                                                              engine::AudienceBannerSize::Standard50);
    adView->registerWith(object());
    // The callbacks are all set before load() is called, so an event raised early still finds its
    // handler. Loading and showing are one step for a banner: it appears as soon as it arrives.
    adView->onLoaded = [this] {
        adView->show(currentAdViewPosition);
        engine::log().info(std::string("Banner loaded and is ") + validity(isValid(adView)) + ".");
    };
    // A failure here moves the banner slot to AdMob. The failed view is disposed of first, and
    // RequestAdmobBanner then creates a banner at the top of the screen.
    adView->onFailedToLoad = [this](const std::string& error) {
        if (adView) adView->dispose();
        RequestAdmobBanner();
        engine::log().info("Banner failed to load with error: " + error);
    };
    adView->onImpressionLogged = [] { engine::log().info("Banner logged impression."); };
    adView->onClicked = [] { engine::log().info("Banner clicked."); };
    adView->load();
}

void AdsSDK::LoadFBInterstitial() {
    engine::log().info("Loading FB Interstitial");
    // Each load creates a new ad object and drops the manager's reference to the previous one, so
    // the callbacks have to be set again every time.
    interstitialAd = world().adNetworks().audience().createInterstitial(fbAndroidInterstitalID);
    interstitialAd->registerWith(object());
    // Clearing didClose here starts a new cycle: whatever the last ad left in it no longer counts.
    interstitialAd->onLoaded = [this] {
        isLoaded = true;
        didClose = false;
        engine::log().info(std::string("FB Interstitial Ad loaded and is ") +
                           validity(isValid(interstitialAd)) + ".");
    };
    // A failure is only logged and no retry is scheduled. isLoaded keeps its value, and another
    // load starts when ShowAdBeforeGamePlay next asks for one.
    interstitialAd->onFailedToLoad = [](const std::string& error) {
        engine::log().info("FB Interstitial ad failed to load with error: " + error);
    };
    interstitialAd->onImpressionLogged = [] { engine::log().info("FB Interstitial ad logged impression."); };
    interstitialAd->onClicked = [] { engine::log().info("Interstitial ad clicked."); };
    // Sets didClose for onActivityDestroyed to read, then disposes of the ad, which has been used
    // up.
    interstitialAd->onClosed = [this] {
        engine::log().info("Interstitial ad did close.");
        didClose = true;
        if (interstitialAd) interstitialAd->dispose();
    };
    // Separates a normal end from an abrupt one. If onClosed ran first, didClose is true and
    // nothing is logged; if the activity goes away while didClose is still false, the two lines
    // are written.
    interstitialAd->onActivityDestroyed = [this] {
        if (!didClose) {
            engine::log().info("Interstitial activity destroyed without being closed first.");
            engine::log().info("Game should resume.");
        }
    };
    interstitialAd->load();
}

void AdsSDK::LoadFBRewardedVideo() {
    engine::log().info("Loading FB Rewarded Video");
    // Follows the same pattern as LoadFBInterstitial, with a fresh object and fresh callbacks for
    // each load, and writes the same isLoaded and didClose.
    rewardedVideoAd = world().adNetworks().audience().createRewardedVideo(fbAndroidRewardedID);
    rewardedVideoAd->registerWith(object());
    rewardedVideoAd->onLoaded = [this] {
        engine::log().info("RewardedVideo ad loaded.");
        isLoaded = true;
        didClose = false;
        engine::log().info(std::string("RewardedVideo Ad loaded and is ") +
                           validity(isValid(rewardedVideoAd)) + ".");
    };
    rewardedVideoAd->onFailedToLoad = [](const std::string& error) {
        engine::log().info("RewardedVideo ad failed to load with error: " + error);
    };
    rewardedVideoAd->onImpressionLogged = [] { engine::log().info("RewardedVideo ad logged impression."); };
    rewardedVideoAd->onClicked = [] { engine::log().info("RewardedVideo ad clicked."); };
    // The server's verdict is logged and goes no further; neither of these two callbacks changes
    // any state.
    rewardedVideoAd->onRewardValidated = [] { engine::log().info("Rewarded video ad validated by server"); };
    rewardedVideoAd->onRewardNotValidated = [] {
        engine::log().info("Rewarded video ad not validated, or no response from server");
    };
    rewardedVideoAd->onClosed = [this] {
        engine::log().info("Rewarded video ad did close.");
        didClose = true;
        if (rewardedVideoAd) rewardedVideoAd->dispose();
    };
    rewardedVideoAd->onActivityDestroyed = [this] {
        if (!didClose) {
            engine::log().info("Rewarded video activity destroyed without being closed first.");
            engine::log().info("Game should resume. User should not get a reward.");
        }
    };
    rewardedVideoAd->load();
}

// AdMob raises its events to subscribers, not through a registered object, so the handlers are
// reached through a handle that reads none once the manager is gone.

void AdsSDK::RequestAdmobBanner() {
    engine::log().info("Loading Admob Banner");
    bannerView = world().adNetworks().admob().createBanner(AdmobAndroidBannerID, engine::AdSize::SmartBanner,
                                                           engine::AdPosition::Top);
    // The handlers copy this handle, not a bare pointer, and test it at each event. An event that
    // arrives after the manager has gone is then ignored.
    engine::Ref<AdsSDK> self(this);
    bannerView->onAdLoaded.subscribe([self](engine::AdMobAd& sender, const engine::AdEventArgs& args) {
        if (self) self->HandleOnAdLoaded(sender, args);
    });
    bannerView->onAdFailedToLoad.subscribe(
        [self](engine::AdMobAd& sender, const engine::AdFailedToLoadEventArgs& args) {
            if (self) self->HandleOnBannerAdFailedToLoad(sender, args);
        });
    bannerView->load(engine::AdRequest{});
}

void AdsSDK::RequestAdmobInterstitial() {
    engine::log().info("Loading Admob Interstitial");
    interstitial = world().adNetworks().admob().createInterstitial(AdmobAndroidInterstitialID);
    engine::Ref<AdsSDK> self(this);
    // Both handlers only log. Whether the ad is ready is asked of the ad itself, through
    // interstitial->isLoaded(), so the isLoaded field plays no part for AdMob.
    interstitial->onAdLoaded.subscribe([self](engine::AdMobAd& sender, const engine::AdEventArgs& args) {
        if (self) self->HandleOnInterstitialAdLoaded(sender, args);
    });
    interstitial->onAdFailedToLoad.subscribe(
        [self](engine::AdMobAd& sender, const engine::AdFailedToLoadEventArgs& args) {
            if (self) self->HandleOnInterstitialAdFailedToLoad(sender, args);
        });
    interstitial->load(engine::AdRequest{});
}

void AdsSDK::RequestAdmobRewardBasedVideo() {
    engine::log().info("Loading Admob Rewarded Video");
    // No events are subscribed to here; readiness is polled with rewardBasedVideo->isLoaded() when
    // an ad is wanted. Needs the pointer that onStart fetches.
    rewardBasedVideo->load(engine::AdRequest{}, AdmobAndroidRewardedVideoID);
}

// --- AdMob handlers ------------------------------------------------------------------------------

void AdsSDK::HandleOnAdLoaded(engine::AdMobAd&, const engine::AdEventArgs&) {
    // The AdMob banner has arrived, so the Audience Network one is disposed of to keep two banners
    // from being up together.
    if (adView) adView->dispose();
    engine::log().info("HandleAdLoaded event received");
}

void AdsSDK::HandleOnBannerAdFailedToLoad(engine::AdMobAd&, const engine::AdFailedToLoadEventArgs& args) {
    engine::log().info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void AdsSDK::HandleOnInterstitialAdLoaded(engine::AdMobAd&, const engine::AdEventArgs&) {
    engine::log().info("HandleAdLoaded event received");
}

void AdsSDK::HandleOnInterstitialAdFailedToLoad(engine::AdMobAd&,
                                                const engine::AdFailedToLoadEventArgs& args) {
    engine::log().info("HandleFailedToReceiveAd event received with message: " + args.message);
}

// --- display policy ------------------------------------------------------------------------------
// An operation called before the manager has started finds its ad fields empty; it treats them as
// ads that have not loaded.

void AdsSDK::ShowBanner() {
    // Nothing appears at once: this starts a new load, and the banner shows from the onLoaded
    // callback, or from AdMob if that load fails.
    LoadFBBanner();
}

void AdsSDK::HideBanner() {
    // The Audience Network banner is disposed of and needs a new load to return, while the AdMob
    // banner is only hidden and its object kept.
    if (adView) adView->dispose();
    if (bannerView) bannerView->hide();
}

void AdsSDK::ShowAdBeforeGamePlay() {
    // Read once, before either branch. A missing interstitial counts as not loaded, so the
    // branches may use the pointer freely when this is true.
    const bool admobLoaded = interstitial && interstitial->isLoaded();
    // The networks take turns at going first. With InterAdsCalls at 0, Audience Network is tried
    // first and AdMob is the fallback; at 1, AdMob goes first; at 2, Audience Network again.
    if (InterAdsCalls % 2 == 0) {
        if (isLoaded) {
            if (interstitialAd) interstitialAd->show();
            // Cleared before the new load starts, so that if onLoaded ran during that call, its
            // true would not be overwritten.
            isLoaded = false;
            LoadFBInterstitial();
        } else if (admobLoaded) {
            interstitial->show();
            // Requests the next interstitial straight away, to give it the length of a game to
            // load.
            RequestAdmobInterstitial();
        }
    } else {
        if (admobLoaded) {
            interstitial->show();
            RequestAdmobInterstitial();
        } else {
            if (interstitialAd) interstitialAd->show();
            isLoaded = false;
            LoadFBInterstitial();
        }
    }
    // Counts calls, not ads shown, so the turn passes on even when no ad was ready.
    ++InterAdsCalls;
}

void AdsSDK::ShowAdAfterGamePlay() {
    const int calls = videoAdsCalls;
    // Carries no result callback, unlike the options in ShowRewardedVideoAd: nothing here depends
    // on how the video ends.
    const engine::VideoShowOptions options;
    engine::VideoNetwork& video = world().adNetworks().video();
    // Alternates between two placements of the video network: "video" is preferred on calls 0, 2,
    // 4 and "video1" on calls 1, 3, 5, each falling back to the other. If neither is ready,
    // nothing is shown.
    if (calls % 2 == 0) {
        if (video.isReady("video"))
            video.show("video", options);
        else if (video.isReady("video1"))
            video.show("video1", options);
    } else {
        if (video.isReady("video1")) {
            video.show("video1", options);
        } else {
            engine::log().info("asdfasdfasdf != 01 " + std::to_string(calls));
            if (video.isReady("video")) video.show("video", options);
        }
    }
    // Advances even when nothing was shown, so the preferred placement changes on every call.
    ++videoAdsCalls;
}

void AdsSDK::ShowRewardedVideoAd() {
    // The video may end long after this method returns, so the callback holds a handle that it can
    // test, not a bare pointer.
    engine::Ref<AdsSDK> self(this);
    engine::VideoShowOptions options;
    options.resultCallback = [self](engine::VideoShowResult result) {
        if (self) self->HandleShowResult(result);
    };
    engine::VideoNetwork& video = world().adNetworks().video();
    // The sources are tried in a fixed order, without taking turns: the video network, AdMob,
    // Audience Network, and last the scene's own no-video panel. Each success returns, so at most
    // one of them is used per call.
    if (video.isReady(placementId)) {
        video.show(placementId, options);
        return;
    }
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        rewardBasedVideo->show();
        // Reloads the same AdMob object for the next request. The video network branch above has
        // no such step here.
        RequestAdmobRewardBasedVideo();
        return;
    }
    if (isLoaded) {
        if (rewardedVideoAd) rewardedVideoAd->show();
        isLoaded = false;
        LoadFBRewardedVideo();
        return;
    }
    engine::SceneObject* canvas = world().find("Canvas");
    // Index 6 needs at least seven children. A scene laid out differently gets a warning and not
    // an out-of-range access.
    if (!canvas || canvas->childCount() < 7) {
        engine::log().warning(
            "No video to show, and no no-video panel: the open scene has no \"Canvas\" with a "
            "child at index 6");
        return;
    }
    // The panel is found by its position alone, so reordering the children of "Canvas" in a scene
    // changes what is switched on here.
    canvas->child(6).setActive(true);
}

bool AdsSDK::isRewardVideoAvailable() {
    // Asks the same three sources as ShowRewardedVideoAd without showing or loading anything. The
    // order differs, which does not matter because one ready source is enough.
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) return true;
    if (isLoaded) return true;
    return world().adNetworks().video().isReady(placementId);
}

void AdsSDK::HandleShowResult(engine::VideoShowResult result) {
    // Only logs the outcome. A finished video passes through silently, so a reward would have to
    // be granted elsewhere.
    switch (result) {
    case engine::VideoShowResult::Failed:
        engine::log().error("Video failed to show");
        break;
    case engine::VideoShowResult::Skipped:
        engine::log().warning("Video was skipped - Do NOT reward the player");
        break;
    case engine::VideoShowResult::Finished:
        break;
    }
}

void AdsSDK::MoreGames() {
    world().device().openAddress(moreGamesGooglePlay);
}

void AdsSDK::RateUsRUL() {
    // The two strings are joined with nothing between them, so storeAppDetailsAddress must end
    // exactly where the app's ID begins.
    world().device().openAddress(storeAppDetailsAddress + rateUsGooglePlay);
}

// --- binding -------------------------------------------------------------------------------------

void AdsSDK::bind(engine::Binder<AdsSDK>& b) {
    // Each key is a string separate from the member it names, odd spellings included, so the
    // compiler will not notice if only one of the two is changed.
    b.field("fbAndroidBannerID", &AdsSDK::fbAndroidBannerID)
        .field("fbAndroidInterstitalID", &AdsSDK::fbAndroidInterstitalID)
        .field("fbAndroidRewardedID", &AdsSDK::fbAndroidRewardedID)
        .field("AdmobAndroidAppID", &AdsSDK::AdmobAndroidAppID)
        .field("AdmobAndroidBannerID", &AdsSDK::AdmobAndroidBannerID)
        .field("AdmobAndroidInterstitialID", &AdsSDK::AdmobAndroidInterstitialID)
        .field("AdmobAndroidRewardedVideoID", &AdsSDK::AdmobAndroidRewardedVideoID)
        .field("moreGamesGooglePlay", &AdsSDK::moreGamesGooglePlay)
        .field("rateUsGooglePlay", &AdsSDK::rateUsGooglePlay)
        .field("fbIOSBannerID", &AdsSDK::fbIOSBannerID)
        .field("fbIOSInterstitalID", &AdsSDK::fbIOSInterstitalID)
        .field("fbIOSRewardedID", &AdsSDK::fbIOSRewardedID)
        .field("AdmobIOSAppID", &AdsSDK::AdmobIOSAppID)
        .field("AdmobIOSBannerID", &AdsSDK::AdmobIOSBannerID)
        .field("AdmobIOSInterstitialID", &AdsSDK::AdmobIOSInterstitialID)
        .field("AdmobIOSRewardedVideoID", &AdsSDK::AdmobIOSRewardedVideoID)
        .field("moreGamesIOS", &AdsSDK::moreGamesIOS)
        .field("rateUsIOS", &AdsSDK::rateUsIOS)
        .field("storeAppDetailsAddress", &AdsSDK::storeAppDetailsAddress)
        .method("ShowBanner", &AdsSDK::ShowBanner)
        .method("HideBanner", &AdsSDK::HideBanner)
        .method("ShowAdBeforeGamePlay", &AdsSDK::ShowAdBeforeGamePlay)
        .method("ShowAdAfterGamePlay", &AdsSDK::ShowAdAfterGamePlay)
        .method("ShowRewardedVideoAd", &AdsSDK::ShowRewardedVideoAd)
        .method("MoreGames", &AdsSDK::MoreGames)
        .method("RateUsRUL", &AdsSDK::RateUsRUL);
    // The private state, read from the live manager (none before there is one).
    b.staticValue("instance", [] { return engine::Value(static_cast<engine::Component*>(instance.get())); })
        .staticValue("InterAdsCalls",
                     [] { return instance ? engine::Value(instance->InterAdsCalls) : engine::Value(); })
        .staticValue("videoAdsCalls",
                     [] { return instance ? engine::Value(instance->videoAdsCalls) : engine::Value(); })
        .staticValue("isLoaded",
                     [] { return instance ? engine::Value(instance->isLoaded) : engine::Value(); })
        .staticValue("didClose",
                     [] { return instance ? engine::Value(instance->didClose) : engine::Value(); })
        .staticValue("placementId",
                     [] { return instance ? engine::Value(instance->placementId) : engine::Value(); })
        .staticValue("isRewardVideoAvailable", [] {
            return instance ? engine::Value(instance->isRewardVideoAvailable()) : engine::Value();
        });
}

} // namespace game
