#pragma once
// SimulatedAd: what every simulated ad of the three networks shares — its network, kind and id, and
// the one load in flight. A load ends after the latency that the network's fill setting gives, with a
// fill or a no-fill decided when it starts; a newer load (or a dispose) makes an older one's ending
// count for nothing. The per-network clients (admob.h, audience.h) build their events on top.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class AdNetworks;

// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom, Custom };

class SimulatedAd : public std::enable_shared_from_this<SimulatedAd> {
public:
    SimulatedAd(AdNetworks& networks, std::string network, std::string kind, std::string id);
    virtual ~SimulatedAd() = default;
    SimulatedAd(const SimulatedAd&) = delete;
    SimulatedAd& operator=(const SimulatedAd&) = delete;

    const std::string& network() const { return network_; }
    const std::string& kind() const { return kind_; }
    // The unit or placement identifier the ad was created for.
    const std::string& id() const { return id_; }

protected:
    // Starts a load; `done(filled)` runs between frames when it ends, unless a newer load or
    // cancelLoad came first. Records the load in the journal.
    void startLoad(std::function<void(bool filled)> done);
    void cancelLoad() { ++loadGeneration_; }

    AdNetworks& networks_;
    std::string network_;
    std::string kind_;
    std::string id_;
    bool loaded_ = false;

private:
    int loadGeneration_ = 0;
};

} // namespace engine
