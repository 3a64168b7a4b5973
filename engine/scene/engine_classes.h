#pragma once
// Registers the engine's own component and package classes, under their scene-file names, with the
// registry that the scene loader reads. Each area of the engine registers its own.
namespace engine {

class Registry;

void registerEngineClasses(Registry& registry);

void registerPhysicsClasses(Registry& registry); // engine/physics/register.cpp
void registerInputClasses(Registry& registry);   // engine/input/register.cpp
void registerMotionClasses(Registry& registry);  // engine/motion/register.cpp
void registerMediaClasses(Registry& registry);   // engine/media/register.cpp
void registerUiClasses(Registry& registry);      // engine/ui/register.cpp

} // namespace engine
