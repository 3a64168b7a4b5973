#pragma once
// The three simulated ad-network clients.
namespace engine {

class World;

class AdNetworks {
public:
    explicit AdNetworks(World& world) : world_(world) {}

private:
    [[maybe_unused]] World& world_;
};

} // namespace engine
