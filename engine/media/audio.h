#pragma once
// The audio system: where audio sources send their sound. Headless it keeps state only; the desktop
// player installs a backend that plays through the sound card.
namespace engine {

class AudioSystem {
public:
};

} // namespace engine
