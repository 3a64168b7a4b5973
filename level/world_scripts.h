#pragma once
// The world scripts of the gameplay scene: the objective text and its place, the task hint, the door,
// food and car triggers, the followers and the figures' looks. registerLevelClasses calls this with the
// rest of level play.
namespace engine {
class Registry;
}

namespace game {

// Registers TextChangerScript, TaskHintText, ObjectivePlace, DoorOpenTriger, FoodPickTrigger, CarTrigger,
// AIForFollow, FollowToObject, ForArrowDirection and LooksLike.
void registerLevelWorldScripts(engine::Registry& registry);

} // namespace game
