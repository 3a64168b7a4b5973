// The simulated AdMob client.
#include "engine/ads/admob.h"

#include "engine/ads/networks.h"

namespace engine {

namespace {
const char* const kNoFill = "No fill";
}

// --- banner --------------------------------------------------------------------------------------

AdMobBanner::AdMobBanner(AdNetworks& networks, std::string unitId, AdSize size, AdPosition position)
    : AdMobAd(networks, "admob", "banner", std::move(unitId)), size_(size), position_(position) {}

void AdMobBanner::load(const AdRequest&) {
    // The load keeps this banner alive until it ends.
    startLoad([this](bool filled) {
        // hidden_ may have been set while the load was running. Then no Show is recorded and
        // onScreen() stays false, but onAdLoaded is still raised. Nothing here resets hidden_, so
        // loading again does not bring a hidden banner back.
        if (!filled) {
            onAdFailedToLoad.raise(*this, AdFailedToLoadEventArgs{kNoFill});
            return;
        }
        // Recorded before the event, so that a handler calling hide() leaves Show and then Hide in
        // the record, in that order.
        if (!hidden_) networks_.record(AdAction::Show, *this);
        onAdLoaded.raise(*this, AdEventArgs{});
    });
}

void AdMobBanner::hide() {
    if (hidden_) return;
    hidden_ = true;
    networks_.record(AdAction::Hide, *this);
}

// --- interstitial --------------------------------------------------------------------------------

AdMobInterstitial::AdMobInterstitial(AdNetworks& networks, std::string unitId)
    : AdMobAd(networks, "admob", "interstitial", std::move(unitId)) {}

void AdMobInterstitial::load(const AdRequest&) {
    startLoad([this](bool filled) {
        if (filled)
            onAdLoaded.raise(*this, AdEventArgs{});
        else
            onAdFailedToLoad.raise(*this, AdFailedToLoadEventArgs{kNoFill});
    });
}

bool AdMobInterstitial::show() {
    if (!loaded_) return false;
    // The load is used up before the ad goes on screen, so a second show() returns false until
    // another load fills.
    loaded_ = false;
    networks_.showFullScreen(network_, kind_, id_, {});
    return true;
}

// --- rewarded video ------------------------------------------------------------------------------

AdMobRewardedVideo::AdMobRewardedVideo(AdNetworks& networks) : AdMobAd(networks, "admob", "rewarded", "") {}

void AdMobRewardedVideo::load(const AdRequest&, std::string unitId) {
    // The id is replaced before the load starts, and show() later passes the id of the latest
    // load.
    id_ = std::move(unitId);
    // No event is raised for either outcome; callers find out through isLoaded().
    startLoad([](bool) {});
}

bool AdMobRewardedVideo::show() {
    if (!loaded_) return false;
    loaded_ = false;
    networks_.showFullScreen(network_, kind_, id_, {});
    return true;
}

// --- the client ----------------------------------------------------------------------------------

void AdMob::initialize(std::string appId) {
    appId_ = std::move(appId);
    initialized_ = true;
}

std::shared_ptr<AdMobBanner> AdMob::createBanner(std::string unitId, AdSize size, AdPosition position) {
    auto banner = std::make_shared<AdMobBanner>(networks_, std::move(unitId), size, position);
    // The callbacks borrow a raw pointer, which stays valid because the same entry also holds the
    // shared_ptr. They read the banner when called, so a later load or hide() shows in their
    // answer.
    AdMobBanner* b = banner.get();
    networks_.addBanner({banner, [b] { return b->onScreen(); }, {}, [b] { return b->position(); }, {}});
    return banner;
}

std::shared_ptr<AdMobInterstitial> AdMob::createInterstitial(std::string unitId) {
    // Unlike a banner, the interstitial is not registered with networks_ here, so the caller has
    // to keep the returned pointer to show it later.
    return std::make_shared<AdMobInterstitial>(networks_, std::move(unitId));
}

std::shared_ptr<AdMobRewardedVideo> AdMob::rewardedVideo() {
    // Created on first use, then the same object for every caller, so a load through one pointer
    // changes the unit id seen through the others.
    if (!rewardedVideo_) rewardedVideo_ = std::make_shared<AdMobRewardedVideo>(networks_);
    return rewardedVideo_;
}

} // namespace engine
