// Ogg Vorbis clips, decoded with stb_vorbis (Debian's libstb-dev, used header-only so that the
// browser build compiles the same decoder). Its implementation lives in this file alone.
#include <cstring>

#include "app/player/audio/mixer.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

namespace player {

bool decodeVorbis(const std::vector<unsigned char>& bytes, int rate, Sound& out, std::string& error) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) {
        error = "not an Ogg file";
        return false;
    }
    if (bytes.size() > static_cast<std::size_t>(kMaxSoundBytes)) {
        error = "larger than a clip may be";
        return false;
    }
    int failure = 0;
    stb_vorbis* vorbis =
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &failure, nullptr);
    if (!vorbis) {
        error = "not an Ogg Vorbis stream (stb_vorbis error " + std::to_string(failure) + ")";
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    const int channels = info.channels;
    const int sourceRate = static_cast<int>(info.sample_rate);
    if (channels < 1 || channels > 8 || sourceRate < 1000 || sourceRate > 384000) {
        stb_vorbis_close(vorbis);
        error = "an Ogg Vorbis stream without a usable format";
        return false;
    }
    // Decoded a block at a time, up to the longest clip the mixer keeps.
    const std::size_t most =
        static_cast<std::size_t>(kMaxSoundSeconds) * static_cast<std::size_t>(sourceRate);
    std::vector<float> samples;
    float block[4096];
    const int blockFrames = static_cast<int>(sizeof block / sizeof block[0]) / channels;
    for (;;) {
        const int got =
            stb_vorbis_get_samples_float_interleaved(vorbis, channels, block, blockFrames * channels);
        if (got <= 0) break;
        samples.insert(samples.end(), block, block + got * channels);
        if (samples.size() / static_cast<std::size_t>(channels) > most) {
            stb_vorbis_close(vorbis);
            error = "longer than a clip may be";
            return false;
        }
    }
    stb_vorbis_close(vorbis);
    toMixerRate(samples, channels, sourceRate, rate, out);
    return true;
}

} // namespace player
