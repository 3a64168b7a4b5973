#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"
#include "engine/ui/minimap.h"
#include "engine/ui/touch.h"
#include "engine/ui/ui.h"

namespace engine {

void registerUiClasses(Registry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<RectTransform>("RectTransform");
    registry.add<Image>("Image");
    registry.add<Text>("Text");
    registry.add<Button>("Button");
    registry.add<Joystick>("Joystick");
    registry.add<MinimapMarker>("MinimapMarker");
    registry.add<MapDisplay>("MapDisplay");
}

} // namespace engine
