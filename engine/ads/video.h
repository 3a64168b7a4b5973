#pragma once
// The simulated placement-based video network. The platform sets it up at launch: every placement
// starts loading then, and again each time one of its videos is shown. A placement is ready once its
// load has run its latency with a fill. Reached as world.adNetworks().video().
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class AdNetworks;

enum class VideoShowResult { Failed, Skipped, Finished };

struct VideoShowOptions {
    // Called between frames with the outcome of the show; may be empty.
    std::function<void(VideoShowResult)> resultCallback;
};

class VideoNetwork {
public:
    explicit VideoNetwork(AdNetworks& networks) : networks_(networks) {}

    bool isReady(std::string_view placement) const;
    // Shows a ready placement's video; a placement that is not ready reports Failed.
    void show(std::string_view placement, const VideoShowOptions& options = {});

private:
    AdNetworks& networks_;
    std::map<std::string, double, std::less<>> loadStarted_; // placements not listed started at launch
};

} // namespace engine
