// The ad networks' shared parts: fill settings, the screen, the journal, and the load every
// simulated ad goes through.
//
// Sections: simulated ad · construction · fill settings · the screen · journal
#include "engine/ads/networks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {

// --- simulated ad --------------------------------------------------------------------------------

SimulatedAd::SimulatedAd(AdNetworks& networks, std::string network, std::string kind, std::string id)
    : networks_(networks), network_(std::move(network)), kind_(std::move(kind)), id_(std::move(id)) {}

void SimulatedAd::startLoad(std::function<void(bool filled)> done) {
    // Both the latency and the outcome are read here, so changing the fill setting while the load
    // runs does not affect it.
    const AdFill setting = networks_.fillFor(network_, kind_);
    const int generation = ++loadGeneration_;
    loaded_ = false;
    networks_.record(AdAction::Load, *this);
    // The captured generation tells whether this load is still the current one. With a latency of
    // 0.5, a load at time 0 takes generation 1 and another at 0.2 takes 2; the first ending finds
    // 2 and returns, and the second completes at about 0.7.
    networks_.post(setting.latency,
                   [self = shared_from_this(), generation, filled = setting.fill, done = std::move(done)] {
                       if (self->loadGeneration_ != generation) return;
                       // Set before done runs, so that a loaded callback can show the ad at once.
                       self->loaded_ = filled;
                       done(filled);
                   });
}

// --- construction --------------------------------------------------------------------------------

AdNetworks::AdNetworks(World& world) : world_(world), admob_(*this), audience_(*this), video_(*this) {}

AdNetworks::~AdNetworks() = default;

double AdNetworks::now() const {
    return world_.time();
}

void AdNetworks::post(double delaySeconds, std::function<void()> action) {
    world_.post(delaySeconds, std::move(action));
}

// --- fill settings -------------------------------------------------------------------------------

namespace {

// Accepted network names contain no slash, so the first one ends the network part: placement "a/b"
// gives "video/a/b" and cannot collide with another network's key.
std::string settingKey(std::string_view network, std::string_view kind) {
    std::string key(network);
    key += '/';
    key += kind;
    return key;
}

// Returns false so that a setter can report and leave in one statement; a null error just drops
// the reason.
bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

} // namespace

// An empty result means accepted. Echoed names are cut to 64 bytes to bound the message, and a
// video placement of 256 bytes passes while 257 is refused.
std::string AdNetworks::refusal(std::string_view network, std::string_view kind) {
    if (network == "admob" || network == "audience") {
        if (kind == "banner" || kind == "interstitial" || kind == "rewarded") return "";
        return "unknown ad kind '" + std::string(kind.substr(0, 64)) + "' for " + std::string(network) +
               " (banner, interstitial or rewarded)";
    }
    if (network == "video") {
        if (kind.empty()) return "the video network needs a placement name";
        if (kind.size() > 256) return "a placement name is at most 256 bytes";
        return "";
    }
    return "unknown ad network '" + std::string(network.substr(0, 64)) + "' (admob, audience or video)";
}

bool AdNetworks::setFill(std::string_view network, std::string_view kind, bool fill, std::string* error) {
    if (std::string why = refusal(network, kind); !why.empty()) return fail(error, std::move(why));
    // operator[] creates a missing entry with the AdFill defaults, so turning off only the fill
    // leaves the latency at 0.5, and setLatency likewise leaves fill true.
    fills_[settingKey(network, kind)].fill = fill;
    return true;
}

bool AdNetworks::setLatency(std::string_view network, std::string_view kind, double seconds,
                            std::string* error) {
    if (std::string why = refusal(network, kind); !why.empty()) return fail(error, std::move(why));
    // NaN would pass both range comparisons, so finiteness is tested on its own. The bounds 0 and
    // 3600 are themselves accepted.
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > 3600.0)
        return fail(error, "an ad latency is a number of seconds from 0 to 3600");
    fills_[settingKey(network, kind)].latency = seconds;
    return true;
}

AdFill AdNetworks::fillFor(std::string_view network, std::string_view kind) const {
    // Looks up without inserting; a pair never set, even an unknown one, gets the defaults of a
    // fill after 0.5 s.
    auto it = fills_.find(settingKey(network, kind));
    return it == fills_.end() ? AdFill{} : it->second;
}

// --- the screen ----------------------------------------------------------------------------------

void AdNetworks::addBanner(BannerSource banner) {
    banners_.push_back(std::move(banner));
}

std::vector<BannerOnScreen> AdNetworks::bannersOnScreen() const {
    // Disposed banners are dropped here, which releases the list's hold on them; banners_ is
    // mutable so that this const query can do it. gone and click may be empty, but onScreen and
    // position are called unchecked and must be set.
    std::erase_if(banners_, [](const BannerSource& b) { return b.gone && b.gone(); });
    std::vector<BannerOnScreen> out;
    for (const auto& b : banners_)
        if (b.onScreen()) out.push_back({b.ad->network(), b.ad->id(), b.position()});
    return out;
}

bool AdNetworks::clickBanner() {
    // Goes in the order the banners were added. gone is tested again because a disposed banner
    // stays in the list until bannersOnScreen next runs.
    for (const auto& b : banners_)
        if (b.click && (!b.gone || !b.gone()) && b.onScreen()) {
            // The callback may add or drop banners and so move or destroy the stored function; a
            // copy keeps the running one intact, and returning right after leaves the loop's
            // iterator unused.
            auto click = b.click;
            click();
            return true;
        }
    return false;
}

int AdNetworks::showFullScreen(std::string network, std::string kind, std::string id,
                               std::function<void(FullScreenEnd)> end, std::function<void()> click) {
    const int serial = nextSerial_++;
    // Built before the three strings are moved into the entry below.
    std::string label = network + " " + kind + " " + id;
    record(AdAction::Show, network, kind, id);
    fullScreen_.push_back({{serial, std::move(network), std::move(kind), std::move(id), std::move(label)},
                           std::move(end),
                           std::move(click)});
    // The delay is fixed at the time of the show, but the switch is read again when the timer
    // fires, so turning auto-close off also spares ads already up. The ad is found by serial
    // because it may have gone or changed index: with serials 1 and 2 up, the first timer closes
    // serial 1 beneath the other.
    if (autoClose_)
        post(autoCloseSeconds_, [this, serial] {
            if (!autoClose_) return;
            auto it = std::find_if(fullScreen_.begin(), fullScreen_.end(),
                                   [serial](const Shown& s) { return s.ad.serial == serial; });
            if (it != fullScreen_.end())
                endShown(static_cast<std::size_t>(it - fullScreen_.begin()), FullScreenEnd::Closed);
        });
    return serial;
}

const FullScreenAd* AdNetworks::fullScreenAd() const {
    // The pointer is good only until the list of full-screen ads next changes.
    return fullScreen_.empty() ? nullptr : &fullScreen_.back().ad;
}

bool AdNetworks::endFullScreen(FullScreenEnd how) {
    if (fullScreen_.empty()) return false;
    endShown(fullScreen_.size() - 1, how);
    return true;
}

void AdNetworks::endShown(std::size_t index, FullScreenEnd how) {
    // Moved out first because erasing destroys the entry. The ad is off the screen and journaled
    // as closed before its end callback runs, and posting that callback lets it show another ad
    // without re-entering this code.
    Shown shown = std::move(fullScreen_[index]);
    fullScreen_.erase(fullScreen_.begin() + static_cast<std::ptrdiff_t>(index));
    record(AdAction::Close, shown.ad.network, shown.ad.kind, shown.ad.id);
    if (shown.end) post(0.0, [end = std::move(shown.end), how] { end(how); });
}

void AdNetworks::removeFullScreen(int serial) {
    // Writes no close record and posts no end callback; a serial that is not up changes nothing.
    std::erase_if(fullScreen_, [serial](const Shown& s) { return s.ad.serial == serial; });
}

bool AdNetworks::clickFullScreen() {
    if (fullScreen_.empty()) return false;
    // Copied because a click handler may take the ad down, destroying the stored function. The
    // result is true even when the ad has no click callback.
    if (auto click = fullScreen_.back().click) click();
    return true;
}

void AdNetworks::setAutoClose(bool on, double seconds) {
    autoClose_ = on;
    // A negative or non-finite delay keeps the previous one, though the switch above still takes
    // effect. Turning it on starts no timer for ads already up.
    if (std::isfinite(seconds) && seconds >= 0.0) autoCloseSeconds_ = seconds;
}

// --- journal -------------------------------------------------------------------------------------

namespace {

const char* actionName(AdAction action) {
    switch (action) {
    case AdAction::Load:
        return "load";
    case AdAction::Show:
        return "show";
    case AdAction::Hide:
        return "hide";
    case AdAction::Dispose:
        return "dispose";
    case AdAction::Close:
        return "close";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

} // namespace

std::string AdRecord::text() const {
    // The time is left out, so the text depends only on what happened to which ad.
    return std::string(actionName(action)) + " " + network + " " + kind + " " + id;
}

void AdNetworks::record(AdAction action, const SimulatedAd& ad) {
    record(action, ad.network(), ad.kind(), ad.id());
}

void AdNetworks::record(AdAction action, std::string network, std::string kind, std::string id) {
    journal_.push_back({now(), action, std::move(network), std::move(kind), std::move(id)});
}

std::vector<std::string> AdNetworks::journalTexts() const {
    std::vector<std::string> out;
    out.reserve(journal_.size());
    for (const auto& r : journal_) out.push_back(r.text());
    return out;
}

} // namespace engine
