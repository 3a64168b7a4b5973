#pragma once
// OnDen: starts the background music once per run. The first OnDen created in a run makes the
// "SoundBG" object, which loops the clip named by SoundName and survives every scene load.
#include <string>

#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace game {

class OnDen : public engine::Script {
public:
    static bool IsSoundCreated; // the music object exists

    std::string SoundName; // the music clip's name, loaded from "Sounds/" + SoundName

    void onCreate() override;

    static void bind(engine::Binder<OnDen>& b);
};

} // namespace game
