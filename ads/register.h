#pragma once
// Registers the ad manager with the class registry (its settings, operations and readable state).
namespace engine {
class Registry;
}

namespace game {

void registerAdsClasses(engine::Registry& registry);

} // namespace game
