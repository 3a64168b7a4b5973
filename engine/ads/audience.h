#pragma once
// The simulated Audience Network client: banner views, interstitials and rewarded videos, each
// created for a placement and registered with a scene object. Events reach the assigned callbacks
// between frames, and only while the registered object lives and the ad is not disposed. Showing,
// querying or loading a disposed or unloaded ad shows nothing and does no harm.
// Reached as world.adNetworks().audience().
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ads/simulated_ad.h"
#include "engine/core/ref.h"

namespace engine {

class SceneObject;

// The standard banner, 50 high.
enum class AudienceBannerSize { Standard50 };

class AudienceAd : public SimulatedAd {
public:
    using SimulatedAd::SimulatedAd;

    // The object through which events are delivered; an ad registered with none delivers nothing.
    void registerWith(SceneObject& object);
    void load();
    // Loaded, not yet shown (for a full-screen ad) and not disposed.
    bool isValid() const { return loaded_ && !disposed_; }
    // Takes the ad off the screen for good; it delivers no further events.
    void dispose();
    bool disposed() const { return disposed_; }

    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onFailedToLoad;
    std::function<void()> onImpressionLogged;
    std::function<void()> onClicked;

protected:
    // Whether events may still be delivered: not disposed, and the registered object alive.
    bool mayDeliver() const;
    // Takes a shown ad off the screen (on dispose).
    virtual void leaveScreen() {}
    // Runs `action` between frames (from the next frame's end), keeping the ad alive until then.
    void later(std::function<void()> action);
    bool disposed_ = false;

private:
    Ref<SceneObject> registered_;
};

class AudienceBannerView : public AudienceAd {
public:
    AudienceBannerView(AdNetworks& networks, std::string placementId, AudienceBannerSize size);

    // Puts a loaded banner on screen at that position; false when it is not valid.
    bool show(AdPosition position);
    bool onScreen() const { return shown_ && !disposed_; }
    AdPosition position() const { return position_; }
    AudienceBannerSize size() const { return size_; }

private:
    AudienceBannerSize size_;
    AdPosition position_ = AdPosition::Top;
    bool shown_ = false;
};

// The interstitial and the rewarded video: one show per load, then closed (or the activity
// destroyed) when the ad leaves the screen.
class AudienceFullScreenAd : public AudienceAd {
public:
    using AudienceAd::AudienceAd;

    // Puts a valid ad on screen; false, and nothing shown, otherwise.
    bool show();

    std::function<void()> onClosed;
    std::function<void()> onActivityDestroyed;

protected:
    enum class End { Closed, ActivityDestroyed };
    virtual void ended(End how);
    void leaveScreen() override;

private:
    int serial_ = 0; // of the show on screen, 0 when none
};

class AudienceInterstitial : public AudienceFullScreenAd {
public:
    AudienceInterstitial(AdNetworks& networks, std::string placementId);
};

class AudienceRewardedVideo : public AudienceFullScreenAd {
public:
    // With reward data the server is asked to validate the reward when the video has been watched.
    AudienceRewardedVideo(AdNetworks& networks, std::string placementId,
                          std::optional<std::string> rewardData);

    std::function<void()> onRewardValidated;
    std::function<void()> onRewardNotValidated;
    const std::optional<std::string>& rewardData() const { return rewardData_; }

protected:
    void ended(End how) override;

private:
    std::optional<std::string> rewardData_;
};

class AudienceNetwork {
public:
    explicit AudienceNetwork(AdNetworks& networks) : networks_(networks) {}

    std::shared_ptr<AudienceBannerView> createBannerView(std::string placementId, AudienceBannerSize size);
    std::shared_ptr<AudienceInterstitial> createInterstitial(std::string placementId);
    std::shared_ptr<AudienceRewardedVideo> createRewardedVideo(std::string placementId,
                                                               std::optional<std::string> rewardData = {});

private:
    AdNetworks& networks_;
};

} // namespace engine
