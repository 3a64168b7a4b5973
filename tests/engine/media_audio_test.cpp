// Audio: clips load only from inside the resource folder, and an audio source plays when its
// object becomes active (if asked to), stops when it goes inactive, and starts over on play.
// Footsteps play while their walker moves over the ground at a walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/media/audio.h"
#include "engine/media/audio_source.h"
#include "engine/media/footsteps.h"
#include "engine/services/paths.h"

namespace {

namespace fs = std::filesystem;

// The resource folder is one setting for the whole process, so each test swaps in its own and puts
// the old one back. Inside `root`, only `assets` becomes the resource folder; `secret.wav` lies
// beside it, one level too high to be reached.
class ResourceFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        // An id can come round again, hence the removal of leftovers before the folder is made.
        root = fs::temp_directory_path() / ("studentday-audio-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "Sounds");
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before a test reads it.
        std::ofstream(root / "assets" / "Sounds" / "Music.wav") << "RIFF";
        std::ofstream(root / "secret.wav") << "RIFF";
        // The link itself is inside the folder and only its target is outside, so a check on the
        // spelling of the path alone would let it through.
        fs::create_symlink(root / "secret.wav", root / "assets" / "Sounds" / "Link.wav");
        // Must be read before the next line overwrites it.
        previous = engine::resourceFolder();
        engine::setResourceFolder(root / "assets");
    }
    void TearDown() override {
        // Restored before the delete, so the setting never names a folder that is gone.
        engine::setResourceFolder(previous);
        fs::remove_all(root);
    }
    fs::path root, previous;
};

// Three spellings of the folder times three of the path give nine loads. `name` is the bare file
// name without extension, while `path` stays exactly as asked: "./Sounds/Music" is not tidied to
// "Sounds/Music".
TEST_F(ResourceFolder, ClipsLoadByPathWithOrWithoutExtension) {
    // The folder as `--assets` may give it: with a trailing slash, or relative.
    const fs::path folders[] = {root / "assets", fs::path((root / "assets").string() + "/"),
                                fs::relative(root / "assets")};
    for (const fs::path& folder : folders) {
        engine::setResourceFolder(folder);
        for (const char* path : {"Sounds/Music", "Sounds/Music.wav", "./Sounds/Music"}) {
            const auto clip = engine::loadAudioClip(path);
            ASSERT_TRUE(clip) << folder << " " << path;
            EXPECT_EQ(clip->name, "Music");
            EXPECT_EQ(clip->path, path);
        }
    }
}

TEST_F(ResourceFolder, PathsThatLeaveTheFolderAreRefusedWithAWarning) {
    // An absolute path needs a case of its own: joining it to a folder with `/` in std::filesystem
    // drops the folder altogether.
    const std::string outside = (root / "secret").string();
    // The climbing paths and the link lead to the `secret.wav` that SetUp wrote, so they are
    // refused for where they lead and not because nothing is there. "Sounds/../../secret" goes
    // down one level and up two, ending in `root`.
    const std::string paths[] = {"",      "../secret",   "Sounds/../../secret",
                                 outside, "Sounds/Link", "Sounds/Missing"};
    for (const std::string& path : paths) {
        // A new log for each path, so that the count of one warning belongs to this path alone.
        engine::MemoryLog log;
        EXPECT_FALSE(engine::loadAudioClip(path)) << path;
        // Has to stop the test on a mismatch, since the next line indexes the first entry.
        ASSERT_EQ(log.lines().size(), 1u) << path;
        EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Warning) << path;
    }
}

// Records what reaches the sound card.
struct FakeBackend : engine::AudioBackend {
    struct Start {
        engine::AudioVoice voice;
        std::string clip;
        bool loop;
        float volume;
        int priority;
    };
    // The world takes ownership of the backend, so what it records goes to vectors that the test
    // holds and can read afterwards.
    std::vector<Start>* starts;
    std::vector<engine::AudioVoice>* finished;
    FakeBackend(std::vector<Start>* s, std::vector<engine::AudioVoice>* f) : starts(s), finished(f) {}
    void start(engine::AudioVoice v, const engine::AudioClip& c, bool loop, float volume,
               int priority) override {
        starts->push_back({v, c.name, loop, volume, priority});
    }
    // Leaves both vectors alone. The fixture's world is destroyed after the test's local vectors,
    // so a stop during its teardown must not reach for them.
    void stop(engine::AudioVoice) override {}
    // A voice counts as playing until the test adds it to `finished`. The test thus decides when a
    // clip ends, with no clock involved.
    bool playing(engine::AudioVoice v) const override {
        return std::find(finished->begin(), finished->end(), v) == finished->end();
    }
};

// The source sits on a child of an inactive holder, so a test can set its fields first and then
// activate it through the parent.
class Source : public ::testing::Test {
protected:
    void SetUp() override {
        world.addScene("Fixture", [&](engine::Scene& scene) {
            holder = &scene.createRoot("Holder");
            holder->setActive(false);
            source = &holder->createChild("SoundBG").add<engine::AudioSource>();
            source->clip.name = "Music";
            source->clip.file = "Sounds/Music.wav";
        });
        ASSERT_TRUE(world.loadSceneNow(0));
    }
    engine::World world;
    engine::SceneObject* holder = nullptr;
    engine::AudioSource* source = nullptr;
};

TEST_F(Source, PlaysWhenItsObjectBecomesActiveOnlyIfAsked) {
    struct Case {
        bool playOnAwake;
        bool playingWhenActive;
    };
    // Both cases share one source. The flag is set while the holder is inactive, and each round
    // ends inactive again, ready for the next.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        source->playOnAwake = c.playOnAwake;
        holder->setActive(true);
        EXPECT_EQ(source->isPlaying(), c.playingWhenActive) << c.playOnAwake;
        holder->setActive(false);
        EXPECT_FALSE(source->isPlaying()) << c.playOnAwake;
        // Checks that the voice was given back as well, not only that the source says it is
        // silent.
        EXPECT_EQ(world.audio().voiceCount(), 0);
    }
}

TEST_F(Source, PlayStartsOverAndStopEnds) {
    std::vector<FakeBackend::Start> starts;
    std::vector<engine::AudioVoice> finished;
    // Installed before the holder is activated, so that every start from here on is recorded.
    world.audio().setBackend(std::make_unique<FakeBackend>(&starts, &finished));
    holder->setActive(true);
    source->loop = true;
    // This volume and the priority below are beyond their ranges on purpose; the backend must
    // receive them clamped to 1.0 and 255.
    source->volume = 3.0f;
    source->priority = 300;
    source->play();
    source->play();
    // Exactly two: activating the holder started nothing, because `playOnAwake` was left at its
    // default.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NE(starts[0].voice, starts[1].voice);
    EXPECT_EQ(world.audio().voiceCount(), 1); // the first play was ended by the second
    EXPECT_TRUE(starts[1].loop);
    EXPECT_EQ(starts[1].volume, 1.0f);
    EXPECT_EQ(starts[1].priority, 255);
    EXPECT_TRUE(source->isPlaying());
    finished.push_back(starts[1].voice); // the card reports the clip done
    // Nobody called stop here, so the source can only learn of the end by asking the backend.
    EXPECT_FALSE(source->isPlaying());
    source->play();
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(world.audio().voiceCount(), 0);
}

// Each half lacks one condition: first there is a clip but the object is inactive, then the object
// is active but the clip is empty.
TEST_F(Source, WithoutAClipOrWhileInactiveNothingPlays) {
    source->play();
    EXPECT_FALSE(source->isPlaying());
    holder->setActive(true);
    source->clip = {};
    source->play();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(Source, ADestroyedSourceLeavesNoVoice) {
    holder->setActive(true);
    source->play();
    world.destroy(*holder);
    // The frame lets the destruction run its course before the voices are counted.
    world.runFrame();
    EXPECT_EQ(world.audio().voiceCount(), 0);
}

// Each leg moves the walker at a velocity (metres a second) for some frames; `jump` puts it that far
// away in one frame first.
struct Leg {
    int frames;
    engine::Vec3 velocity;
    float jump = 0.0f;
};

TEST(Footsteps, PlayWhileTheWalkerWalksOverTheGround) {
    struct Case {
        const char* what;
        std::vector<Leg> legs;
        bool playing;
    };
    const engine::Vec3 walk{4, 0, 0}, still{0, 0, 0};
    // Six still frames after a walk keep the sound going and fifteen end it, so a brief halt does
    // not chop it up. The 20 metre jump is a huge speed for one frame, yet must not pass for
    // walking.
    const Case cases[] = {
        {"walking", {{30, walk}}, true},
        {"a short stop between strides", {{30, walk}, {6, still}}, true},
        {"standing after a walk", {{30, walk}, {15, still}}, false},
        {"creeping slower than a walk", {{30, {0.5f, 0, 0}}}, false},
        {"sliding straight down", {{30, {0, -4, 0}}}, false},
        {"put somewhere else", {{5, still}, {1, still, 20.0f}, {1, still}}, false},
    };
    for (const Case& c : cases) {
        // A new world for each case, so no walk carries over into the next.
        engine::World world;
        engine::AudioSource* steps = nullptr;
        engine::SceneObject* walker = nullptr;
        world.addScene("Fixture", [&](engine::Scene& scene) {
            walker = &scene.createRoot("Walker");
            steps = &walker->add<engine::AudioSource>();
            steps->clip.name = "footsteps";
            steps->clip.file = "Sounds/footsteps.wav";
            steps->loop = true;
            walker->add<engine::Footsteps>();
        });
        ASSERT_TRUE(world.loadSceneNow(0));
        for (const Leg& leg : c.legs) {
            for (int f = 0; f < leg.frames; ++f) {
                engine::Vec3 at = walker->position() + leg.velocity * world.deltaTime();
                if (f == 0) at.x += leg.jump;
                // Moved before the frame runs, so that the frame's update sees the new place.
                walker->setPosition(at);
                world.runFrame();
            }
        }
        EXPECT_EQ(steps->isPlaying(), c.playing) << c.what;
    }
}

} // namespace
