// The simulated video network.
#include "engine/ads/video.h"

#include "engine/ads/networks.h"

namespace engine {

// No load event is kept; readiness is worked out from the clock. With a latency of 0.5, an
// unlisted placement is ready from 0.5, and one shown at 10 is ready again from 10.5.
bool VideoNetwork::isReady(std::string_view placement) const {
    const AdFill setting = networks_.fillFor("video", placement);
    if (!setting.fill) return false;
    auto it = loadStarted_.find(placement);
    const double started = it == loadStarted_.end() ? 0.0 : it->second;
    // The small tolerance absorbs rounding in the clock: 0.4999995 counts as 0.5.
    return networks_.now() >= started + setting.latency - 1e-6;
}

void VideoNetwork::show(std::string_view placement, const VideoShowOptions& options) {
    // Copied because the caller's options may be gone when the result is posted.
    auto callback = options.resultCallback;
    if (!isReady(placement)) {
        if (callback) networks_.post(0.0, [callback] { callback(VideoShowResult::Failed); });
        return;
    }
    // The next video of the placement starts loading as this one comes up.
    loadStarted_.insert_or_assign(std::string(placement), networks_.now());
    networks_.showFullScreen("video", "placement", std::string(placement), [callback](FullScreenEnd how) {
        // A destroyed activity counts as Skipped too.
        if (callback)
            callback(how == FullScreenEnd::Closed ? VideoShowResult::Finished : VideoShowResult::Skipped);
    });
}

} // namespace engine
