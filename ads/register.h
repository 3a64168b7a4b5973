#pragma once
// Registers the ad manager with the class registry (its settings, operations and readable state), and
// the reset of its statics with the run reset.
namespace engine {
class Registry;
}

namespace game {

void registerAdsClasses(engine::Registry& registry);

// Forgets the live manager (AdsSDK.instance), for tests that play several runs in one process.
void resetAdsStatics();

} // namespace game
