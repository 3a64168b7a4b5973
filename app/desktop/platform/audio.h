#pragma once
// The sound card: the player's mixer (an engine::AudioBackend) pulled by SDL audio's thread as 32-bit
// float stereo.
#include <memory>
#include <string>

#include "engine/media/audio.h"

namespace desktop {

// The backend, or none (with the reason in `error`) when no sound device opens.
std::unique_ptr<engine::AudioBackend> openSoundCard(std::string& error);

} // namespace desktop
