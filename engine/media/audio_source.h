#pragma once
// Audio clips and the audio source component. A clip is loaded by its path inside the resource
// folder; the source plays it through the world's AudioSystem (engine/media/audio.h).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/script.h"

namespace engine {

template <class T> class Binder;

// A sound file of the resource folder. Decoding is the backend's business; headless needs none.
struct AudioClip {
    std::string name;           // the file name without folder and extension ("Music")
    std::string path;           // the resource path it was loaded by ("Sounds/Music")
    std::filesystem::path file; // the file on disk
    bool empty() const { return file.empty(); }
};

// Loads a clip by its path in the resource folder, with or without the file's extension (.wav, .ogg,
// .mp3 are tried in that order). A path that climbs out of the folder (absolute, or with a ".."
// part) is refused; that and a missing file are logged as warnings and give none.
std::optional<AudioClip> loadAudioClip(std::string_view resourcePath);

class AudioSource : public Script {
public:
    AudioClip clip;
    bool loop = false;
    float volume = 1.0f;      // 0..1
    int priority = 128;       // 0 (most important) .. 255 (least)
    float pitch = 1.0f;       // a playback rate, 0.25..4: 2 is an octave up
    bool playOnAwake = false; // play from the beginning each time the object becomes active
    bool music = false;       // follows the music volume rather than the sound volume

    ~AudioSource() override;

    // From the beginning of the clip (a source that is playing starts over). Without a clip, or
    // while its object is not active in the hierarchy, nothing plays.
    void play();
    void stop();
    bool isPlaying() const;
    // Kept within their ranges; a playing clip changes at once, without starting over.
    void setVolume(float volume);
    void setPitch(float pitch);

    void onEnable() override;
    void onDisable() override;

    static void bind(Binder<AudioSource>& b);

private:
    int voice_ = 0;
};

} // namespace engine
