// The desktop player's picture: a small scene rendered through a real window (under a virtual X
// server) and read back from the screenshot it writes. Skips when no window can be opened.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <unistd.h>

#include "app/desktop/desktop.h"
#include "engine/core/world.h"
#include "engine/media/audio_source.h"
#include "engine/media/camera.h"
#include "engine/media/model_component.h"
#include "engine/media/shape.h"
#include "engine/scene/binder.h"
#include "engine/services/paths.h"
#include "engine/services/settings.h"
#include "engine/ui/ui.h"
#include "tests/support/picture.h"

namespace {

using testsupport::Picture;

// A file of this test run's own in the temporary folder, so that two suites running at once on one
// machine do not read each other's screenshots.
std::filesystem::path scratch(const std::string& name) {
    return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
}

// Runs the desktop player on `world` for `frames` frames and reads its last frame's screenshot.
// Nothing where no window can be opened here (no display or no OpenGL 3.3); a failed run or a
// missing file fails the test and reads as an empty picture.
std::optional<Picture> screenshot(engine::World& world, const engine::Registry& registry,
                                  const std::string& name, int frames) {
    const auto file = scratch(name);
    std::filesystem::remove(file);
    desktop::Options options;
    options.screenshot = file.string();
    options.frames = frames;
    options.fast = true;
    const int status = desktop::run(world, registry, options);
    if (status == 4) return std::nullopt;
    EXPECT_EQ(status, 0);
    Picture pic = Picture::read(file);
    EXPECT_FALSE(pic.rgb.empty()) << "no screenshot in " << file;
    return pic;
}

constexpr const char* kNoWindow = "no window can be opened here (no display or no OpenGL 3.3)";

bool reddish(int r, int g, int b) {
    return r > 120 && g < 80 && b < 80;
}
bool bluish(int r, int g, int b) {
    return b > 120 && r < 80 && g < 80;
}
bool greenish(int r, int g, int b) {
    return g > 150 && r < 80 && b < 80;
}
bool yellowish(int r, int g, int b) {
    return r > 150 && g > 150 && b < 60;
}

engine::SceneObject& shape(engine::Scene& s, const char* name, engine::ShapeKind kind, engine::Vec3 at,
                           glm::vec4 colour) {
    auto& o = s.createRoot(name);
    auto& sh = o.add<engine::Shape>();
    sh.kind = kind;
    sh.colour = colour;
    o.setLocalPosition(at);
    return o;
}

// The camera looks along +z from behind the origin. World +x is the viewer's right (left-handed
// axes): the red box must land on the right of the picture, the blue sphere on the left.
void fixture(engine::Scene& s) {
    auto& camera = s.createRoot("Camera");
    camera.add<engine::Camera>();
    camera.setLocalPosition({0, 1, -6});
    shape(s, "Right", engine::ShapeKind::Box, {2.5f, 1, 0}, {0.9f, 0.05f, 0.05f, 1});
    shape(s, "Left", engine::ShapeKind::Sphere, {-2.5f, 1, 0}, {0.05f, 0.05f, 0.9f, 1});
    shape(s, "Behind", engine::ShapeKind::Box, {0, 1, -12}, {0.95f, 0.95f, 0.0f, 1}); // behind the camera
    shape(s, "Hidden", engine::ShapeKind::Capsule, {0, 1, 0}, {0.95f, 0.95f, 0.0f, 1}).setActive(false);

    auto& canvas = s.createRoot("Canvas");
    canvas.add<engine::Canvas>();
    auto& bar = canvas.createChild("Bar");
    auto& rect = bar.add<engine::RectTransform>();
    rect.setAnchor({0.5f, 0.0f});
    rect.position = {0, 60};
    rect.size = {640, 40};
    auto& image = bar.add<engine::Image>();
    image.colour = {0.0f, 0.9f, 0.0f, 1};
    image.setFillAmount(0.5f);
}

// A short 16-bit mono tone at 22050 Hz: the sound card's rate and layout differ, so it is converted.
void writeTone(const std::filesystem::path& file) {
    const std::uint32_t rate = 22050, count = rate / 5;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + count * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(count * 2);
    for (std::uint32_t i = 0; i < count; ++i)
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(12000 * std::sin(i * 2 * 3.14159265 * 440 / rate))));
}

TEST(DesktopView, DrawsShapesThroughTheCameraAndTheCanvasOverThem) {
    engine::World world;
    engine::Registry registry;
    world.addScene("Fixture", fixture);
    ASSERT_TRUE(world.loadSceneNow(0));

    // A looping sound that the scene starts before the window opens (as the game's music does) is
    // heard once the sound card is there. SDL's disk driver writes what the card would play.
    const auto tone = scratch("studentday_view_test.wav"), heard = scratch("studentday_view_test.raw");
    writeTone(tone);
    std::filesystem::remove(heard);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
    auto& music = world.createObject("Music").add<engine::AudioSource>();
    music.clip = {"tone", "tone", tone};
    music.loop = true;
    music.volume = 0.5f;
    music.play();

    const std::optional<Picture> shot = screenshot(world, registry, "studentday_view_test.png", 30);
    if (!shot) GTEST_SKIP() << kNoWindow;
    const Picture& pic = *shot;
    ASSERT_FALSE(pic.rgb.empty());
    EXPECT_EQ(world.frame(), 30);

    ASSERT_EQ(pic.width, 1280);
    ASSERT_EQ(pic.height, 720);

    EXPECT_GT(pic.count(0.5f, 0, 1, 1, reddish), 1000);
    EXPECT_EQ(pic.count(0, 0, 0.5f, 1, reddish), 0);
    EXPECT_GT(pic.count(0, 0, 0.5f, 1, bluish), 1000);
    EXPECT_EQ(pic.count(0.5f, 0, 1, 1, bluish), 0);
    // Neither the object behind the camera nor the inactive one shows.
    EXPECT_EQ(pic.count(0, 0, 1, 1, yellowish), 0);
    // The bar is 640 px wide around the middle, 60 px above the bottom, and half filled from the left.
    const float top = (720 - 60 - 20) / 720.0f, bottom = (720 - 60 + 20) / 720.0f;
    EXPECT_GT(pic.count(0.26f, top, 0.49f, bottom, greenish), 10000);
    EXPECT_EQ(pic.count(0.51f, top, 0.74f, bottom, greenish), 0);

    std::ifstream sound(heard, std::ios::binary);
    std::vector<float> samples(4096);
    sound.read(reinterpret_cast<char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * sizeof(float)));
    samples.resize(static_cast<std::size_t>(sound.gcount()) / sizeof(float));
    float loudest = 0;
    for (float x : samples) loudest = std::max(loudest, std::abs(x));
    EXPECT_GT(loudest, 0.05f) << samples.size() << " samples, all near silence";
}

// A faded model (the body the camera is pressed against, a bus in the way) is drawn see-through over
// what is behind it; an unfaded one covers it.
TEST(DesktopView, AFadedModelShowsWhatIsBehindItAndAWholeOneCoversIt) {
    engine::World world;
    engine::Registry registry;
    auto square = std::make_shared<engine::ModelAsset>();
    engine::ModelPrimitive face;
    for (const glm::vec2 corner : {glm::vec2{-1, 0}, glm::vec2{1, 0}, glm::vec2{1, 2}, glm::vec2{-1, 2}}) {
        engine::ModelVertex v;
        v.position = {corner.x, corner.y, 0};
        v.normal = {0, 0, -1};
        v.colour = {0.05f, 0.9f, 0.05f, 1};
        face.vertices.push_back(v);
    }
    face.indices = {0, 2, 1, 0, 3, 2}; // counter-clockwise round its normal, as in a model file
    square->primitives.push_back(face);
    square->boundsMax = {1, 2, 0};
    square->boundsMin = {-1, 0, 0};
    world.addScene("Fixture", [&](engine::Scene& s) {
        auto& camera = s.createRoot("Camera");
        camera.add<engine::Camera>();
        camera.setLocalPosition({0, 1, -6});
        shape(s, "Backdrop", engine::ShapeKind::Box, {0, 1, 3}, {0.9f, 0.05f, 0.05f, 1})
            .setLocalScale({14, 8, 0.2f});
        for (const float x : {-2.0f, 2.0f}) {
            auto& figure = s.createRoot(x < 0 ? "Whole" : "Faded");
            figure.add<engine::Model>().asset = std::make_shared<const engine::ModelFile>(*square);
            figure.setLocalPosition({x, 0, 0});
            if (x > 0) figure.setFade(0.3f);
        }
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    const std::optional<Picture> shot = screenshot(world, registry, "studentday_fade_test.png", 3);
    if (!shot) GTEST_SKIP() << kNoWindow;
    const Picture& pic = *shot;
    ASSERT_FALSE(pic.rgb.empty());
    const auto green = [](int r, int g, int b) { return g > 100 && r < 60 && b < 60; };
    const auto mixed = [](int r, int g, int b) { return r > 50 && g > 40 && b < 60; };
    // The squares stand some 100 px either side of the middle, in its lower half.
    EXPECT_GT(pic.count(0.2f, 0.4f, 0.48f, 0.8f, green), 2000);
    EXPECT_EQ(pic.count(0.2f, 0.4f, 0.48f, 0.8f, mixed), 0);
    EXPECT_EQ(pic.count(0.52f, 0.4f, 0.8f, 0.8f, green), 0);
    EXPECT_GT(pic.count(0.52f, 0.4f, 0.8f, 0.8f, mixed), 2000);
}

// Graphics quality: a pillar on a pale floor casts the sun's shadow at high quality; at low quality
// (for slow phones) no shadow is drawn and the floor is evenly lit.
TEST(DesktopView, LowQualityDrawsNoShadows) {
    std::map<int, int> shaded; // floor pixels in the pillar's shadow, by quality
    // The quality is the player's setting, stored in a data folder of this test's own.
    const auto data = scratch("studentday_quality_data");
    std::filesystem::remove_all(data);
    engine::setDataFolder(data);
    for (const int quality : {engine::Settings::kQualityHigh, engine::Settings::kQualityLow}) {
        engine::World world;
        engine::Registry registry;
        world.addScene("Fixture", [](engine::Scene& s) {
            auto& camera = s.createRoot("Camera");
            camera.add<engine::Camera>();
            camera.setLocalPosition({0, 9, -9});
            camera.setLocalRotation(engine::fromEulerDegrees({45, 0, 0}));
            shape(s, "Floor", engine::ShapeKind::Plane, {0, 0, 0}, {0.85f, 0.85f, 0.85f, 1})
                .setLocalScale({30, 1, 30});
            shape(s, "Pillar", engine::ShapeKind::Box, {0, 2, 0}, {0.9f, 0.05f, 0.05f, 1})
                .setLocalScale({1, 4, 1});
        });
        ASSERT_TRUE(world.loadSceneNow(0));
        world.settings().set(engine::Setting::Quality, quality);
        const std::optional<Picture> shot =
            screenshot(world, registry, "studentday_quality_test_" + std::to_string(quality) + ".png", 3);
        if (!shot) GTEST_SKIP() << kNoWindow;
        const Picture& pic = *shot;
        ASSERT_FALSE(pic.rgb.empty());
        // The floor lies pale under the sky's blue; in shadow it is a dark blue-grey (the pillar is red).
        shaded[quality] = pic.count(0, 0, 1, 1, [](int r, int, int b) { return r < 130 && b > r + 20; });
    }
    EXPECT_GT(shaded[engine::Settings::kQualityHigh], 2000) << "no shadow at high quality";
    EXPECT_LT(shaded[engine::Settings::kQualityLow], 200) << "a shadow at low quality";
    std::filesystem::remove_all(data);
}

// The ground under a floor that fills the foot of the view is left out there, since the floor
// hides it; beyond the floor's far edge the ground still shows, with no gap to the clear colour.
TEST(DesktopView, TheGroundShowsPastAFloorThatHidesItNearby) {
    engine::World world;
    engine::Registry registry;
    world.addScene("Fixture", [](engine::Scene& s) {
        auto& camera = s.createRoot("Camera");
        camera.add<engine::Camera>();
        camera.setLocalPosition({0, 3, -6});
        camera.setLocalRotation(engine::fromEulerDegrees({30, 0, 0}));
        shape(s, "Ground", engine::ShapeKind::Plane, {0, 0, 40}, {0.1f, 0.8f, 0.1f, 1})
            .setLocalScale({200, 1, 200});
        // From under the camera to some 5 m ahead, the bottom half of the view, and wider than it.
        shape(s, "Floor", engine::ShapeKind::Plane, {0, 0.01f, -3.4f}, {0.6f, 0.4f, 0.2f, 1})
            .setLocalScale({30, 1, 5.2f});
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    const std::optional<Picture> shot = screenshot(world, registry, "studentday_floor_test.png", 3);
    if (!shot) GTEST_SKIP() << kNoWindow;
    const Picture& pic = *shot;
    ASSERT_FALSE(pic.rgb.empty());
    const auto grass = [](int r, int g, int b) { return g > r + 40 && g > b + 40; };
    const auto boards = [](int r, int g, int b) { return r > g + 20 && g > b + 20; };
    // The ground between the floor's far edge and where the fog begins, then the floor.
    EXPECT_EQ(pic.count(0, 0.25f, 1, 0.45f, grass), 1280 * 144);
    EXPECT_EQ(pic.count(0, 0.55f, 1, 1, boards), 1280 * 324);
}

} // namespace
