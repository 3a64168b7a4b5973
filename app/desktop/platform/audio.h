#pragma once
// The sound card: an engine::AudioBackend that mixes the voices of the game's audio sources through
// SDL audio (32-bit float stereo). Clips are decoded once (WAV through SDL, Ogg Vorbis through
// stb_vorbis) and kept; a clip that cannot be decoded plays as silence, with one warning.
#include <memory>
#include <string>

#include "engine/media/audio.h"

namespace desktop {

// The backend, or none (with the reason in `error`) when no sound device opens.
std::unique_ptr<engine::AudioBackend> openSoundCard(std::string& error);

} // namespace desktop
