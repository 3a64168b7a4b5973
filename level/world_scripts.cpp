/*
 * Adds twelve scripts to the registry, each under a string equal to its class name, odd spellings
 * such as DoorOpenTriger included. Renaming a class does not change its string. TaskHintText,
 * TaskMarkerGuide and ShownDuringTask read the counter that TaskTrigger advances, while
 * TextChangerScript waits to be called with an entry number.
 */
#include "level/world_scripts.h"

#include "engine/scene/binder.h"
#include "level/ai_for_follow.h"
#include "level/car_trigger.h"
#include "level/door_open_triger.h"
#include "level/follow_to_object.h"
#include "level/food_pick_trigger.h"
#include "level/for_arrow_direction.h"
#include "level/looks_like.h"
#include "level/objective_place.h"
#include "level/shown_during_task.h"
#include "level/task_hint_text.h"
#include "level/task_marker_guide.h"
#include "level/text_changer_script.h"

namespace game {

void registerLevelWorldScripts(engine::Registry& registry) {
    registry.add<TextChangerScript>("TextChangerScript");
    registry.add<TaskHintText>("TaskHintText");
    registry.add<ObjectivePlace>("ObjectivePlace");
    registry.add<TaskMarkerGuide>("TaskMarkerGuide");
    registry.add<DoorOpenTriger>("DoorOpenTriger");
    registry.add<FoodPickTrigger>("FoodPickTrigger");
    registry.add<CarTrigger>("CarTrigger");
    registry.add<AIForFollow>("AIForFollow");
    registry.add<FollowToObject>("FollowToObject");
    registry.add<ForArrowDirection>("ForArrowDirection");
    registry.add<LooksLike>("LooksLike");
    registry.add<ShownDuringTask>("ShownDuringTask");
}

} // namespace game
