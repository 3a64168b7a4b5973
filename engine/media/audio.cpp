// Audio: the audio system's voices, clip loading from the resource folder, and the audio source.
//
// Sections: audio system · clip loading · audio source
#include "engine/media/audio.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/binder.h"
#include "engine/services/paths.h"

namespace engine {

// --- audio system --------------------------------------------------------------------------------

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() = default;

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = std::move(backend);
}

// The voice is recorded with or without a backend, so a headless run can still tune, stop and
// query it.
AudioVoice AudioSystem::start(const AudioClip& clip, bool loop, float volume, int priority, float pitch,
                              AudioChannel channel) {
    // Numbering begins at 1, which leaves 0 free to mean no voice.
    const AudioVoice voice = next_++;
    // The volume is kept before the gain so that a later gain change can work from it; the pitch
    // is kept as given and bounded only in send.
    voices_.push_back({voice, channel, std::clamp(volume, 0.0f, 1.0f), pitch});
    if (backend_) {
        backend_->start(voice, clip, loop, voices_.back().volume * gain(channel),
                        std::clamp(priority, 0, 255));
        // The backend's start takes no pitch, so any rate other than 1 has to follow as a tune.
        if (pitch != 1.0f) send(voices_.back());
    }
    return voice;
}

AudioSystem::Playing* AudioSystem::find(AudioVoice voice) {
    const auto it =
        std::find_if(voices_.begin(), voices_.end(), [&](const Playing& p) { return p.voice == voice; });
    return it == voices_.end() ? nullptr : &*it;
}

void AudioSystem::send(const Playing& playing) {
    if (!backend_) return;
    // NaN goes to the lowest pitch rather than into the mix.
    const float rate = playing.pitch >= kMinPitch ? std::min(playing.pitch, kMaxPitch) : kMinPitch;
    backend_->tune(playing.voice, playing.volume * gain(playing.channel), rate);
}

void AudioSystem::tune(AudioVoice voice, float volume, float pitch) {
    Playing* playing = find(voice);
    // A voice already stopped, or 0, is not in the list and the call does nothing.
    if (!playing) return;
    playing->volume = std::clamp(volume, 0.0f, 1.0f);
    playing->pitch = pitch;
    send(*playing);
}

void AudioSystem::setGain(AudioChannel channel, float gain) {
    gain = std::clamp(gain, 0.0f, 1.0f);
    float& stored = gains_[static_cast<int>(channel)];
    if (stored == gain) return;
    stored = gain;
    // Each voice is sent again from its own stored volume, so a gain taken to 0 and back to 1
    // restores the former loudness.
    for (const Playing& p : voices_)
        if (p.channel == channel) send(p);
}

void AudioSystem::stop(AudioVoice voice) {
    const auto it =
        std::find_if(voices_.begin(), voices_.end(), [&](const Playing& p) { return p.voice == voice; });
    // An unknown or already stopped voice returns here, so the backend is told to stop a voice at
    // most once.
    if (it == voices_.end()) return;
    voices_.erase(it);
    if (backend_) backend_->stop(voice);
}

bool AudioSystem::playing(AudioVoice voice) const {
    const bool started = voice != 0 && std::any_of(voices_.begin(), voices_.end(),
                                                   [&](const Playing& p) { return p.voice == voice; });
    // Being in the list means started and not stopped; only a backend can tell that a clip has run
    // out.
    return started && (!backend_ || backend_->playing(voice));
}

// --- clip loading --------------------------------------------------------------------------------

namespace {

// Empty when the path stays inside the resource folder; otherwise why it does not.
std::string climbsOut(std::string_view resourcePath) {
    if (resourcePath.empty()) return "it is empty";
    // File calls that take C strings would end the path at the NUL and open a different name from
    // the one checked.
    if (resourcePath.find('\0') != std::string_view::npos) return "it holds a NUL byte";
    const std::filesystem::path path{std::string(resourcePath)};
    // Joining an absolute path to the resource folder with the / operator would discard the
    // folder, so such a path is refused before the join.
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return "it is absolute";
    // Whole parts are compared, so a name like "a..b" passes, while "x/../y" is refused even
    // though it would end up inside.
    for (const auto& part : path)
        if (part == "..") return "it climbs out of the resource folder";
    return {};
}

} // namespace

std::optional<AudioClip> loadAudioClip(std::string_view resourcePath) {
    if (const std::string why = climbsOut(resourcePath); !why.empty()) {
        log().warning("Audio clip '" + std::string(resourcePath) + "' refused: " + why);
        return std::nullopt;
    }
    const std::filesystem::path folder = resourceFolder();
    const std::filesystem::path base = folder / std::string(resourcePath);
    // A clip found is looked up once per process (a launch sets up the same few clips for fifty
    // sources, each a dozen file-system calls); one that is not is looked for again, and warned of.
    static std::map<std::string, AudioClip, std::less<>> found;
    // The key is the full path without an added extension, so a different resource folder gets its
    // own entry. A hit returns without looking at the disk again.
    if (const auto it = found.find(base.native()); it != found.end()) return it->second;
    for (const char* extension : {"", ".wav", ".ogg", ".mp3"}) {
        std::filesystem::path candidate = base;
        // The extension is appended, not swapped: "step.v2" is tried as it stands, then as
        // "step.v2.wav" and so on, and the first regular file wins.
        candidate += extension;
        std::error_code error;
        // With the error code passed in, a candidate that cannot be examined counts as absent
        // instead of throwing.
        if (!std::filesystem::is_regular_file(candidate, error)) continue;
        if (!liesInside(folder, candidate)) {
            log().warning("Audio clip '" + std::string(resourcePath) +
                          "' refused: it leads out of the resource folder");
            // A refused candidate ends the search; the remaining extensions are not tried.
            return std::nullopt;
        }
        AudioClip clip;
        clip.name = candidate.stem().string();
        // The path stays as the caller wrote it, because the "clip" property reads it back; the
        // file found goes in its own field.
        clip.path = std::string(resourcePath);
        clip.file = candidate;
        found.emplace(base.native(), clip);
        return clip;
    }
    log().warning("Audio clip '" + std::string(resourcePath) + "' not found in " + folder.string());
    return std::nullopt;
}

// --- audio source --------------------------------------------------------------------------------

AudioSource::~AudioSource() {
    // The audio system knows voices only by number and would keep this one after its source is
    // gone. The world and its audio system must still exist here.
    if (voice_ != 0) world().audio().stop(voice_);
}

void AudioSource::play() {
    if (voice_ != 0) world().audio().stop(voice_);
    // Cleared before the early return below, so a play that cannot start leaves no number of a
    // stopped voice behind.
    voice_ = 0;
    if (clip.empty() || !object().activeInHierarchy()) return;
    voice_ = world().audio().start(clip, loop, volume, priority, pitch,
                                   music ? AudioChannel::Music : AudioChannel::Sound);
}

void AudioSource::setVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    // The new volume is stored even when nothing plays, and the next play starts with it.
    if (voice_ != 0) world().audio().tune(voice_, volume, pitch);
}

void AudioSource::setPitch(float p) {
    pitch = std::clamp(p, AudioSystem::kMinPitch, AudioSystem::kMaxPitch);
    if (voice_ != 0) world().audio().tune(voice_, volume, pitch);
}

void AudioSource::stop() {
    if (voice_ != 0) world().audio().stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    return voice_ != 0 && world().audio().playing(voice_);
}

void AudioSource::onEnable() {
    // Disabling drops the voice, so each enabling starts the clip from its beginning rather than
    // resuming it.
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::bind(Binder<AudioSource>& b) {
    b.property<std::string>(
         "clip", [](const AudioSource& s) { return s.clip.path; },
         [](AudioSource& s, const std::string& path) {
             // An empty path is a valid setting that leaves the source without a clip, and play
             // then starts nothing.
             if (path.empty()) {
                 s.clip = {};
                 return;
             }
             auto loaded = loadAudioClip(path);
             if (!loaded)
                 throw SceneLoadError("audio clip '" + path + "' cannot be loaded from the resource folder");
             s.clip = std::move(*loaded);
         })
        .field("loop", &AudioSource::loop)
        .property<float>(
            "volume", [](const AudioSource& s) { return s.volume; },
            [](AudioSource& s, const float& v) {
                // Written as a negated range so that NaN, which fails every comparison, is
                // rejected too.
                if (!(v >= 0.0f && v <= 1.0f)) throw SceneLoadError("volume must be within 0..1");
                s.volume = v;
            })
        .property<int>(
            "priority", [](const AudioSource& s) { return s.priority; },
            [](AudioSource& s, const int& p) {
                if (p < 0 || p > 255) throw SceneLoadError("priority must be within 0..255");
                s.priority = p;
            })
        .property<float>(
            "pitch", [](const AudioSource& s) { return s.pitch; },
            [](AudioSource& s, const float& p) {
                // The message spells out the limits, so it has to change together with kMinPitch
                // and kMaxPitch.
                if (!(p >= AudioSystem::kMinPitch && p <= AudioSystem::kMaxPitch))
                    throw SceneLoadError("pitch must be within 0.25..4");
                s.pitch = p;
            })
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("music", &AudioSource::music);
}

} // namespace engine
