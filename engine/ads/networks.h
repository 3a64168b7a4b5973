#pragma once
// AdNetworks: the three simulated ad-network clients (AdMob, Audience Network, the video network),
// owned by the World, and what they share: the fill settings that tests and scenario scripts control,
// the screen (banners and the full-screen ad on top), and a journal of what was loaded, shown,
// hidden, disposed and closed. It knows no game class.
//
// Fill settings are per network and kind: network "admob" or "audience" with kind "banner",
// "interstitial" or "rewarded"; network "video" with a placement name as the kind. By default every
// load fills after 0.5 s of game time. A setting applies to loads started after it changes.
//
// A full-screen ad stays on screen until closeFullScreen (the runner's `ad-close`, the desktop
// player's close button) or, while auto-close is on (the default, for headless runs), by itself after
// one second of game time; its closed event follows between frames.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/admob.h"
#include "engine/ads/audience.h"
#include "engine/ads/video.h"

namespace engine {

class World;

struct AdFill {
    bool fill = true;
    double latency = 0.5;
};

enum class AdAction { Load, Show, Hide, Dispose, Close };

// One line of the journal: "show audience interstitial YOUR_PLACEMENT_ID".
struct AdRecord {
    double time;
    AdAction action;
    std::string network;
    std::string kind;
    std::string id;
    std::string text() const;
};

struct BannerOnScreen {
    std::string network;
    std::string id;
    AdPosition position;
};

struct FullScreenAd {
    int serial;
    std::string network;
    std::string kind;
    std::string id;
    std::string label; // "admob interstitial ca-app-pub-…", for the desktop's test ad
};

// How a full-screen ad left the screen.
enum class FullScreenEnd { Closed, Skipped, ActivityDestroyed };

class AdNetworks {
public:
    explicit AdNetworks(World& world);
    ~AdNetworks();
    AdNetworks(const AdNetworks&) = delete;
    AdNetworks& operator=(const AdNetworks&) = delete;

    AdMob& admob() { return admob_; }
    AudienceNetwork& audience() { return audience_; }
    VideoNetwork& video() { return video_; }

    // --- fill settings ---------------------------------------------------------------------------
    // False, with the reason in `error`, for an unknown network or kind or a latency that is not a
    // finite number of seconds from 0 to 3600.
    bool setFill(std::string_view network, std::string_view kind, bool fill, std::string* error = nullptr);
    bool setLatency(std::string_view network, std::string_view kind, double seconds,
                    std::string* error = nullptr);
    AdFill fillFor(std::string_view network, std::string_view kind) const;
    // Empty when the pair names a setting; otherwise why not.
    static std::string refusal(std::string_view network, std::string_view kind);

    // --- the screen ------------------------------------------------------------------------------
    std::vector<BannerOnScreen> bannersOnScreen() const;
    bool bannerOnScreen() const { return !bannersOnScreen().empty(); }
    // The full-screen ad on top, or none.
    const FullScreenAd* fullScreenAd() const;
    bool fullScreenOnScreen() const { return !fullScreen_.empty(); }
    // End the ad on top: closed by its close button, skipped (a video reports Skipped; the others
    // take it as a close), or its activity destroyed without a close. False when none is up.
    bool closeFullScreen() { return endFullScreen(FullScreenEnd::Closed); }
    bool skipFullScreen() { return endFullScreen(FullScreenEnd::Skipped); }
    bool destroyFullScreenActivity() { return endFullScreen(FullScreenEnd::ActivityDestroyed); }
    bool endFullScreen(FullScreenEnd how);
    // A click on the ad on top / on the first banner on screen that reports clicks.
    bool clickFullScreen();
    bool clickBanner();
    // Headless default: on, one second. The desktop player turns it off and shows a close button.
    void setAutoClose(bool on, double seconds = 1.0);
    bool autoClose() const { return autoClose_; }

    // --- journal ---------------------------------------------------------------------------------
    const std::vector<AdRecord>& journal() const { return journal_; }
    std::vector<std::string> journalTexts() const;
    void clearJournal() { journal_.clear(); }

    // --- for the clients -------------------------------------------------------------------------
    World& world() { return world_; }
    double now() const;
    void post(double delaySeconds, std::function<void()> action);
    void record(AdAction action, const SimulatedAd& ad);
    void record(AdAction action, std::string network, std::string kind, std::string id);
    // Puts an ad on top of the screen; `end` runs between frames once it leaves, `click` on a click.
    int showFullScreen(std::string network, std::string kind, std::string id,
                       std::function<void(FullScreenEnd)> end, std::function<void()> click = {});
    // Takes an ad off the screen without any event (a disposed ad).
    void removeFullScreen(int serial);
    // A banner the screen reports while `onScreen` says so; dropped once `gone` says so.
    struct BannerSource {
        std::shared_ptr<const SimulatedAd> ad;
        std::function<bool()> onScreen;
        std::function<bool()> gone;
        std::function<AdPosition()> position;
        std::function<void()> click;
    };
    void addBanner(BannerSource banner);

private:
    struct Shown {
        FullScreenAd ad;
        std::function<void(FullScreenEnd)> end;
        std::function<void()> click;
    };
    void endShown(std::size_t index, FullScreenEnd how);

    World& world_;
    AdMob admob_;
    AudienceNetwork audience_;
    VideoNetwork video_;
    std::map<std::string, AdFill, std::less<>> fills_; // "network/kind"
    std::vector<AdRecord> journal_;
    std::vector<Shown> fullScreen_; // bottom first
    mutable std::vector<BannerSource> banners_;
    int nextSerial_ = 1;
    bool autoClose_ = true;
    double autoCloseSeconds_ = 1.0;
};

} // namespace engine
