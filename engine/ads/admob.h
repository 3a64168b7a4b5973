#pragma once
// The simulated AdMob client: initialise, a default request, banners (they show themselves once
// loaded and can be hidden), interstitials, and the one shared rewarded-video object. Banner and
// interstitial events are raised between frames to every subscriber, with the ad as the sender.
// Reached as world.adNetworks().admob(); the fill settings and the screen live in AdNetworks.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/simulated_ad.h"

namespace engine {

// A request with no options set.
struct AdRequest {};
struct AdEventArgs {};
struct AdFailedToLoadEventArgs {
    std::string message;
};
enum class AdSize { SmartBanner };

class AdMobAd;

// An event that several handlers may subscribe to; each gets the raising ad and the arguments.
template <class Args> class AdMobEvent {
public:
    using Handler = std::function<void(AdMobAd& sender, const Args& args)>;
    void subscribe(Handler handler) { handlers_.push_back(std::move(handler)); }
    void raise(AdMobAd& sender, const Args& args) const {
        const auto handlers = handlers_; // a handler may subscribe more
        for (const auto& h : handlers)
            if (h) h(sender, args);
    }

private:
    std::vector<Handler> handlers_;
};

class AdMobAd : public SimulatedAd {
public:
    using SimulatedAd::SimulatedAd;
    const std::string& unitId() const { return id(); }
};

// A banner: created for a unit, a size and a position; on screen from its load until hidden.
class AdMobBanner : public AdMobAd {
public:
    AdMobBanner(AdNetworks& networks, std::string unitId, AdSize size, AdPosition position);

    AdMobEvent<AdEventArgs> onAdLoaded;
    AdMobEvent<AdFailedToLoadEventArgs> onAdFailedToLoad;

    void load(const AdRequest& request);
    void hide();

    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    bool onScreen() const { return loaded_ && !hidden_; }

private:
    AdSize size_;
    AdPosition position_;
    bool hidden_ = false;
};

// An interstitial: one show per load.
class AdMobInterstitial : public AdMobAd {
public:
    AdMobInterstitial(AdNetworks& networks, std::string unitId);

    AdMobEvent<AdEventArgs> onAdLoaded;
    AdMobEvent<AdFailedToLoadEventArgs> onAdFailedToLoad;

    void load(const AdRequest& request);
    bool isLoaded() const { return loaded_; }
    // Puts the ad on screen; false, and nothing shown, when it has not loaded.
    bool show();
};

// The shared rewarded-video object: loads for a unit given with each load; one show per load.
class AdMobRewardedVideo : public AdMobAd {
public:
    explicit AdMobRewardedVideo(AdNetworks& networks);

    void load(const AdRequest& request, std::string unitId);
    bool isLoaded() const { return loaded_; }
    bool show();
};

class AdMob {
public:
    explicit AdMob(AdNetworks& networks) : networks_(networks) {}

    void initialize(std::string appId);
    bool initialized() const { return initialized_; }
    const std::string& appId() const { return appId_; }

    // The engine keeps every banner it created, as the platform keeps its views: a banner the caller
    // drops stays where it is on screen.
    std::shared_ptr<AdMobBanner> createBanner(std::string unitId, AdSize size, AdPosition position);
    std::shared_ptr<AdMobInterstitial> createInterstitial(std::string unitId);
    std::shared_ptr<AdMobRewardedVideo> rewardedVideo();

private:
    AdNetworks& networks_;
    std::string appId_;
    bool initialized_ = false;
    std::shared_ptr<AdMobRewardedVideo> rewardedVideo_;
};

} // namespace engine
