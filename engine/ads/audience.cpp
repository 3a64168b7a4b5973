// The simulated Audience Network client.
//
// Sections: every ad · banner view · full-screen ads · the client
#include "engine/ads/audience.h"

#include "engine/ads/networks.h"
#include "engine/core/object.h"

namespace engine {

namespace {

const char* const kNoFill = "No fill";

// Calls a copy, so that a callback that reassigns itself does not end while it runs.
template <class F, class... A> void call(const F& callback, A&&... args) {
    // Calling an empty std::function would throw, so an event with no callback assigned ends here.
    if (!callback) return;
    F copy = callback;
    copy(std::forward<A>(args)...);
}

} // namespace

// --- every ad ------------------------------------------------------------------------------------

void AudienceAd::registerWith(SceneObject& object) {
    registered_ = Ref<SceneObject>(object);
}

bool AudienceAd::mayDeliver() const {
    return !disposed_ && registered_;
}

// The callers' lambdas hold only a raw this, so self, stored beside the action, is what keeps that
// pointer good until the post runs. The ad may be disposed while the action waits, which is why
// the callers' actions ask mayDeliver when they run, not when they are queued.
void AudienceAd::later(std::function<void()> action) {
    networks_.post(0.0, [self = shared_from_this(), action = std::move(action)] { action(); });
}

void AudienceAd::load() {
    if (disposed_) return;
    // The load keeps this ad alive until it ends.
    startLoad([this](bool filled) {
        // loaded_ is already set by now, so an ad with no live registered object can still become
        // valid without an event.
        if (!mayDeliver()) return;
        if (filled)
            call(onLoaded);
        else
            call(onFailedToLoad, std::string(kNoFill));
    });
}

void AudienceAd::dispose() {
    if (disposed_) return;
    // Set first, so that events already queued find mayDeliver false. Raising the load generation
    // below then keeps a load in flight from setting loaded_ again.
    disposed_ = true;
    loaded_ = false;
    cancelLoad();
    networks_.record(AdAction::Dispose, *this);
    leaveScreen();
}

// --- banner view ---------------------------------------------------------------------------------

AudienceBannerView::AudienceBannerView(AdNetworks& networks, std::string placementId, AudienceBannerSize size)
    : AudienceAd(networks, "audience", "banner", std::move(placementId)), size_(size) {}

bool AudienceBannerView::show(AdPosition position) {
    if (!isValid()) return false;
    position_ = position;
    // The source is added once, however often the banner is shown; a later show only changes
    // position_, which the lambda reads afresh. The source's shared pointer keeps the ad, and so
    // the raw this in the lambdas, alive until a disposed banner is dropped from the list.
    if (!shown_) {
        shown_ = true;
        networks_.addBanner({shared_from_this(), [this] { return onScreen(); }, [this] { return disposed_; },
                             [this] { return position_; },
                             [this] {
                                 if (mayDeliver()) call(onClicked);
                             }});
    }
    networks_.record(AdAction::Show, *this);
    later([this] {
        if (mayDeliver()) call(onImpressionLogged);
    });
    return true;
}

// --- full-screen ads -----------------------------------------------------------------------------

bool AudienceFullScreenAd::show() {
    if (!isValid()) return false;
    // Uses up the load: a second show returns false until another load fills. A banner keeps
    // loaded_ and can be shown again.
    loaded_ = false;
    // showFullScreen writes the journal's show entry itself, so none is recorded here.
    serial_ = networks_.showFullScreen(
        network_, kind_, id_,
        [self = shared_from_this(), this](FullScreenEnd how) {
            serial_ = 0;
            ended(how == FullScreenEnd::ActivityDestroyed ? End::ActivityDestroyed : End::Closed);
        },
        [this] {
            if (mayDeliver()) call(onClicked);
        });
    later([this] {
        if (mayDeliver()) call(onImpressionLogged);
    });
    return true;
}

void AudienceFullScreenAd::ended(End how) {
    // Closed runs onClosed and then onActivityDestroyed; ActivityDestroyed runs only the second.
    // mayDeliver is asked again in between because onClosed may dispose the ad.
    if (how == End::Closed && mayDeliver()) call(onClosed);
    if (mayDeliver()) call(onActivityDestroyed);
}

void AudienceFullScreenAd::leaveScreen() {
    // Removing the show also discards its end callback. If that callback is already posted, the
    // serial matches nothing and mayDeliver silences the events instead.
    if (serial_ == 0) return;
    networks_.removeFullScreen(serial_);
    serial_ = 0;
}

AudienceInterstitial::AudienceInterstitial(AdNetworks& networks, std::string placementId)
    : AudienceFullScreenAd(networks, "audience", "interstitial", std::move(placementId)) {}

AudienceRewardedVideo::AudienceRewardedVideo(AdNetworks& networks, std::string placementId,
                                             std::optional<std::string> rewardData)
    : AudienceFullScreenAd(networks, "audience", "rewarded", std::move(placementId)),
      rewardData_(std::move(rewardData)) {}

void AudienceRewardedVideo::ended(End how) {
    // Only a reward that carries data is sent to the server for validation.
    if (how == End::Closed && rewardData_ && mayDeliver()) call(onRewardValidated);
    // Runs last, so that validation is reported before onClosed.
    AudienceFullScreenAd::ended(how);
}

// --- the client ----------------------------------------------------------------------------------

std::shared_ptr<AudienceBannerView> AudienceNetwork::createBannerView(std::string placementId,
                                                                      AudienceBannerSize size) {
    // Ads must be owned by a shared_ptr: loading and showing call shared_from_this, which throws
    // std::bad_weak_ptr otherwise.
    return std::make_shared<AudienceBannerView>(networks_, std::move(placementId), size);
}

std::shared_ptr<AudienceInterstitial> AudienceNetwork::createInterstitial(std::string placementId) {
    return std::make_shared<AudienceInterstitial>(networks_, std::move(placementId));
}

std::shared_ptr<AudienceRewardedVideo>
AudienceNetwork::createRewardedVideo(std::string placementId, std::optional<std::string> rewardData) {
    return std::make_shared<AudienceRewardedVideo>(networks_, std::move(placementId), std::move(rewardData));
}

} // namespace engine
