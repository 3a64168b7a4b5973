// What the players share besides the controls, without a window or a sound device: the font's text
// layout (lines, wrapping, bad bytes) and the audio mixer (WAV and Ogg decoding to the device's rate, loops,
// ends, volumes, the mix's limits).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/player/audio/mixer.h"
#include "app/player/ui/draw_list.h"
#include "app/player/ui/font.h"
#include "tests/fixtures/game_font.h"

namespace {

// ---- text layout ---------------------------------------------------------------------------------

TEST(TextLayout, LinesBreakAtNewlinesAndBetweenWordsWithinTheWidth) {
    const float pixels = 24.0f;
    // The wrap widths below are multiples of this measured word, so they do not depend on the
    // font's exact glyph widths.
    const float word = fixture::gameFont().measure("aaa", pixels, 0).x;
    struct Case {
        const char* name;
        std::string text;
        float wrap;
        std::size_t lines;
        const char* secondLine; // the text the second line starts with, or none
    };
    // At 2.6 words, two words and their space fit but a third does not. At 1.1 words, three
    // letters fit and a fourth would need 1.33, so nine letters take three lines.
    const Case cases[] = {
        {"no width: one line", "aaa bbb ccc", 0.0f, 1, nullptr},
        {"a newline always breaks", "aaa\nbbb", 0.0f, 2, nullptr},
        {"two words to a line", "aaa bbb ccc", word * 2.6f, 2, "ccc"},
        {"a word wider than the line breaks inside", "aaaaaaaaa", word * 1.1f, 3, nullptr},
    };
    for (const auto& c : cases) {
        const auto lines = fixture::gameFont().layout(c.text, pixels, c.wrap);
        ASSERT_EQ(lines.size(), c.lines) << c.name;
        for (const auto& line : lines) {
            // A wrap of 0 means no limit, so there is no width to hold those lines to.
            if (c.wrap > 0) {
                EXPECT_LE(line.width, c.wrap + 0.01f) << c.name;
            }
            if (!line.glyphs.empty()) {
                // A glyph's shape may reach a little left of its origin, hence the small allowance
                // below zero.
                EXPECT_GE(line.glyphs.front().min.x, -2.0f) << c.name << ": starts at the left";
            }
        }
        // Comparing with the same text laid out alone shows that the space at the break is not
        // carried over: it would add a glyph or shift the first one.
        if (c.secondLine) {
            const auto expected = fixture::gameFont().layout(c.secondLine, pixels, 0).front();
            ASSERT_EQ(lines[1].glyphs.size(), expected.glyphs.size()) << c.name;
            EXPECT_NEAR(lines[1].glyphs.front().min.x, expected.glyphs.front().min.x, 0.01f) << c.name;
        }
    }
    // Lines are one text size apart, so two lines at 24 px measure 48.
    EXPECT_FLOAT_EQ(fixture::gameFont().measure("aaa\nbbb", pixels, 0).y, 2 * pixels);
}

// The game ships DejaVu Sans cut down to what its atlas bakes (tools/make_font.py): it must bake to
// the very same atlas as the whole font, so every character the game can show is in it.
TEST(TextLayout, TheShippedFontBakesTheSameAtlasAsTheWholeFont) {
    const std::filesystem::path whole = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(whole)) GTEST_SKIP() << "no " << whole << " (fonts-dejavu-core)";
    player::Font font;
    std::string error;
    ASSERT_TRUE(font.load(whole, error)) << error;
    EXPECT_TRUE(font.atlas() == fixture::gameFont().atlas())
        << "run tools/make_font.py and commit assets/fonts/DejaVuSans.ttf";
}

TEST(TextLayout, AWrappedLabelsLinesAreCentredOnItsWidest) {
    const float pixels = 24.0f;
    player::DrawList list(fixture::gameFont());
    list.text({100.0f, 0.0f}, pixels, {1, 1, 1, 1}, "aaaaaa\naa");
    const auto lines = fixture::gameFont().layout("aaaaaa\naa", pixels, 0);
    ASSERT_EQ(lines.size(), 2u);
    // The first glyph quad of each line: six vertices a glyph, the short line's after the long one's.
    const auto& quads = list.vertices();
    // Six letters and two make eight quads; the newline adds none. The short line's first glyph is
    // therefore the seventh, at vertex 36.
    ASSERT_EQ(quads.size(), 6u * 8u);
    const float longStart = quads[0].x, shortStart = quads[6 * 6].x;
    // Both lines start with the same letter, so its offset cancels out and half the difference in
    // width is left.
    EXPECT_NEAR(shortStart - longStart, (lines[0].width - lines[1].width) * 0.5f, 0.01f);
}

// The UI renderer draws glyph runs with the atlas and shape runs without it: the runs must cover
// the list in order, and no glyph may land in a shape run (it would show as a solid block).
TEST(TextLayout, TextsAndFilledShapesFallIntoRunsInTheirOrder) {
    player::DrawList list(fixture::gameFont());
    list.rect({0, 0}, {50, 20}, {1, 0, 0, 1}, 4.0f);
    list.circle({10, 10}, 5.0f, {0, 1, 0, 1}, 16);
    list.text({0, 0}, 24.0f, {1, 1, 1, 1}, " "); // no glyph quads: no run of its own
    list.text({0, 0}, 24.0f, {1, 1, 1, 1}, "ab");
    list.text({0, 30}, 24.0f, {1, 1, 1, 1}, "c");
    list.rect({0, 0}, {5, 5}, {0, 0, 0, 0}); // invisible: nothing drawn
    list.ring({10, 10}, 8.0f, {1, 1, 1, 1}, 16, 2.0f);
    list.text({0, 60}, 24.0f, {1, 1, 1, 1}, "d");
    const auto& runs = list.runs();
    std::vector<bool> kinds;
    std::size_t next = 0;
    for (const player::UiRun& run : runs) {
        EXPECT_EQ(run.first, next);
        next += run.count;
        kinds.push_back(run.glyphs);
        for (std::size_t i = run.first; i < run.first + run.count; ++i) {
            const glm::vec2 uv{list.vertices()[i].u, list.vertices()[i].v};
            EXPECT_EQ(uv == fixture::gameFont().solidUv(), !run.glyphs) << "vertex " << i;
        }
    }
    EXPECT_EQ(next, list.vertices().size());
    EXPECT_EQ(kinds, (std::vector<bool>{false, true, false, true}));
    list.clear();
    EXPECT_TRUE(list.runs().empty());
}

TEST(TextLayout, BytesThatAreNotUtf8ShowAsOneReplacementEach) {
    // 0xff cannot occur in UTF-8, and 0xc3 opens a two-byte character that the text ends without,
    // so each becomes one glyph after the letter.
    const auto lines = fixture::gameFont().layout("a\xff\xc3", 24.0f, 0);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].glyphs.size(), 3u);
    // These three bytes are U+FFFD, the replacement character. The place in the font's texture is
    // compared, since positions on the line differ.
    const auto replacement = fixture::gameFont().layout("\xef\xbf\xbd", 24.0f, 0)[0].glyphs[0];
    EXPECT_EQ(lines[0].glyphs[1].uvMin, replacement.uvMin);
    EXPECT_EQ(lines[0].glyphs[2].uvMin, replacement.uvMin);
}

// ---- the audio mixer -----------------------------------------------------------------------------

void put(std::vector<unsigned char>& out, std::uint32_t v, int bytes) {
    // The low byte goes first, as WAV wants: 24000 is 0x5DC0 and is written in four bytes as C0 5D
    // 00 00.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A WAV file of `format` (1 PCM, 3 float) whose data chunk holds `data`.
std::vector<unsigned char> wav(int format, int channels, int rate, int bits,
                               const std::vector<unsigned char>& data) {
    std::vector<unsigned char> out;
    auto tag = [&](const char* four) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(four[i]));
    };
    tag("RIFF");
    // This size leaves out the first 8 bytes of the file: the header is 44 bytes long, so 36 of
    // them count, plus the data.
    put(out, static_cast<std::uint32_t>(36 + data.size()), 4);
    tag("WAVE");
    tag("fmt ");
    put(out, 16, 4);
    put(out, static_cast<std::uint32_t>(format), 2);
    put(out, static_cast<std::uint32_t>(channels), 2);
    put(out, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, then bytes per frame. For 24000 Hz mono at 16 bits these are 48000 and 2.
    put(out, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    put(out, static_cast<std::uint32_t>(channels * bits / 8), 2);
    put(out, static_cast<std::uint32_t>(bits), 2);
    tag("data");
    put(out, static_cast<std::uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Copies the floats' bytes in the host's own order, which has to be little-endian to match the
// file built round them.
std::vector<unsigned char> floats(const std::vector<float>& values) {
    std::vector<unsigned char> out(values.size() * 4);
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

TEST(AudioMixer, DecodesWavFormatsToStereoAtTheMixersRate) {
    struct Case {
        const char* name;
        std::vector<unsigned char> file;
        std::size_t frames;  // at 48000 Hz
        float first, second; // the first frame's left and right
    };
    // In 16 bits, 0x4000 is 16384 of 32768, so 0.5. In 8 bits silence is 128, so 192 gives 64/128
    // = 0.5 and 64 gives -0.5. Two mono samples at 24000 Hz become four frames at 48000.
    const Case cases[] = {
        {"16-bit mono at half the rate: twice as long, on both sides",
         wav(1, 1, 24000, 16, {0x00, 0x40, 0x00, 0x40}), 4, 0.5f, 0.5f},
        {"8-bit stereo", wav(1, 2, 48000, 8, {192, 64, 128, 128}), 2, 0.5f, -0.5f},
        {"32-bit float stereo", wav(3, 2, 48000, 32, floats({0.25f, -0.75f})), 1, 0.25f, -0.75f},
    };
    for (const auto& c : cases) {
        player::Sound sound;
        std::string error;
        ASSERT_TRUE(player::decodeWav(c.file, 48000, sound, error)) << c.name << ": " << error;
        // Samples are interleaved left and right, two to a frame, even when the file is mono.
        ASSERT_EQ(sound.samples.size(), c.frames * 2) << c.name;
        EXPECT_NEAR(sound.samples[0], c.first, 1e-3f) << c.name;
        EXPECT_NEAR(sound.samples[1], c.second, 1e-3f) << c.name;
    }
    struct Bad {
        const char* name;
        std::vector<unsigned char> file;
    };
    auto lying = wav(1, 1, 48000, 16, {0, 0});
    // Byte 40 is the low byte of the data size, which goes from 2 to 255 while two bytes follow.
    // Those two are one mono sample, which decodes to one stereo frame.
    lying[40] = 0xff; // a data chunk that claims more than the file holds
    const Bad bad[] = {
        {"not a WAV file", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a compressed encoding", wav(2, 1, 48000, 4, {0, 0})},
        {"no channels", wav(1, 0, 48000, 16, {0, 0})},
    };
    for (const auto& b : bad) {
        player::Sound sound;
        std::string error;
        EXPECT_FALSE(player::decodeWav(b.file, 48000, sound, error)) << b.name;
        // A refusal has to say why, not merely return false.
        EXPECT_FALSE(error.empty()) << b.name;
    }
    player::Sound sound;
    std::string error;
    ASSERT_TRUE(player::decodeWav(lying, 48000, sound, error)) << "what is there plays";
    EXPECT_EQ(sound.samples.size(), 2u);
}

// The game's clips are Ogg Vorbis: each decodes whole (as long as the generator made it, at
// 22050 Hz) and not silent; a damaged stream is refused with a reason, never read past its end.
TEST(AudioMixer, DecodesTheGamesOggClipsAndRefusesDamagedOnes) {
    const auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<unsigned char>{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    };
    struct Clip {
        const char* name;
        double seconds;
    };
    const Clip clips[] = {{"click", 0.05}, {"footsteps", 0.72}, {"music", 16.0}};
    for (const auto& c : clips) {
        const auto bytes = read(std::filesystem::path("assets/Sounds") / (std::string(c.name) + ".ogg"));
        player::Sound sound;
        std::string error;
        ASSERT_TRUE(player::decodeSound(bytes, 44100, sound, error)) << c.name << ": " << error;
        EXPECT_NEAR(static_cast<double>(sound.samples.size()) / 2 / 44100, c.seconds, 0.002) << c.name;
        float peak = 0;
        for (float v : sound.samples) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.1f) << c.name;
    }
    const auto music = read("assets/Sounds/music.ogg");
    struct Bad {
        const char* name;
        std::vector<unsigned char> file;
    };
    auto garbled = music;
    for (std::size_t i = 40; i < garbled.size(); i += 7) garbled[i] ^= 0x5a;
    const Bad bad[] = {
        {"only the capture pattern", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"cut inside its headers", std::vector<unsigned char>(music.begin(), music.begin() + 60)},
        {"garbled after the first page", garbled},
    };
    for (const auto& b : bad) {
        player::Sound sound;
        std::string error;
        if (!player::decodeSound(b.file, 44100, sound, error)) {
            EXPECT_FALSE(error.empty()) << b.name;
        } else {
            EXPECT_LT(sound.samples.size(), 16u * 44100u * 2u) << b.name << ": no more than the stream held";
        }
    }
}

TEST(AudioMixer, LoopsRepeatOthersEndAndTheMixIsLimited) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const auto dir = std::filesystem::temp_directory_path() / ("mixer_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto clipOf = [&](const char* name, float value, int frames) {
        const auto file = dir / name;
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before a mixer can open it.
        std::ofstream(file, std::ios::binary) << std::string([&] {
            auto bytes =
                wav(3, 1, 48000, 32, floats(std::vector<float>(static_cast<std::size_t>(frames), value)));
            return std::string(bytes.begin(), bytes.end());
        }());
        return engine::AudioClip{name, name, file};
    };
    player::Mixer mixer(48000);
    mixer.start(1, clipOf("loop", 0.5f, 3), true, 0.5f, 128);
    mixer.start(2, clipOf("once", 0.9f, 2), false, 1.0f, 128);
    // Room for four stereo frames, with the left sample of frame n at index 2n. Frames 0 and 1
    // hold both clips; at frame 2 the two-frame clip has ended, and at frame 3 the three-frame
    // loop is back at its start.
    std::vector<float> out(2 * 4);
    mixer.pull(out.data(), 4);
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "0.25 + 0.9, limited to 1";
    EXPECT_FLOAT_EQ(out[4], 0.25f) << "the single play is over";
    EXPECT_FLOAT_EQ(out[6], 0.25f) << "the loop started again";
    EXPECT_TRUE(mixer.playing(1));
    EXPECT_FALSE(mixer.playing(2));
    mixer.stop(1);
    mixer.pull(out.data(), 4);
    // The buffer held 1.0 here after the first pull, so zero shows that pull writes silence when
    // nothing plays.
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    std::filesystem::remove_all(dir);
}

TEST(AudioMixer, APitchChangesHowFastAVoicePlaysAndTuningKeepsItsPlace) {
    const auto dir = std::filesystem::temp_directory_path() / ("mixer_pitch_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A ramp, so that each output frame tells where in the clip it was read.
    std::vector<float> ramp;
    for (int i = 0; i < 16; ++i) ramp.push_back(static_cast<float>(i) / 16.0f);
    const auto file = dir / "ramp";
    {
        const auto bytes = wav(3, 1, 48000, 32, floats(ramp));
        std::ofstream(file, std::ios::binary) << std::string(bytes.begin(), bytes.end());
    }
    const engine::AudioClip clip{"ramp", "ramp", file};
    struct Case {
        const char* name;
        float pitch;
        float third; // the left channel of the third frame mixed
    };
    // The third frame is read at clip position 2 times the pitch: 2, 4 and 1, and the ramp's value
    // there is that position over 16.
    for (const Case c :
         {Case{"as recorded", 1.0f, 2.0f / 16}, Case{"an octave up: every other frame", 2.0f, 4.0f / 16},
          Case{"an octave down: between frames", 0.5f, 1.0f / 16}}) {
        player::Mixer mixer(48000);
        mixer.start(1, clip, true, 1.0f, 128);
        // Tuned before the first pull, so that all three frames are read at the new pitch.
        mixer.tune(1, 1.0f, c.pitch);
        std::vector<float> out(2 * 3);
        mixer.pull(out.data(), 3);
        EXPECT_NEAR(out[4], c.third, 1e-5f) << c.name;
        EXPECT_NEAR(out[5], c.third, 1e-5f) << c.name;
    }
    // Retuned halfway: it goes on from where it was, at the new volume.
    player::Mixer mixer(48000);
    mixer.start(1, clip, false, 1.0f, 128);
    std::vector<float> out(2 * 4);
    mixer.pull(out.data(), 4);
    // Four frames have been read, so the next is position 4, worth 4/16, and half the volume makes
    // it 0.125. A voice that started again would give 0.
    mixer.tune(1, 0.5f, 1.0f);
    mixer.pull(out.data(), 1);
    EXPECT_NEAR(out[0], 0.5f * 4.0f / 16, 1e-5f);
    std::filesystem::remove_all(dir);
}

} // namespace
