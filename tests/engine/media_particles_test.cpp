// Particle systems: how many particles are alive when, how long they live, where they are (the same
// game time always gives the same particles), what stop does, and the scene-file settings refused.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/world.h"
#include "engine/media/particles.h"
#include "engine/scene/binder.h"
#include "engine/scene/engine_classes.h"
#include "engine/scene/scene_file.h"

namespace {

// Two systems share one world and so one clock, which lets a test compare them at the same game
// time.
class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        world.addScene("Fixture", [&](engine::Scene& scene) {
            system = &scene.createRoot("Steam").add<engine::ParticleSystem>();
            other = &scene.createRoot("MoreSteam").add<engine::ParticleSystem>();
        });
        ASSERT_TRUE(world.loadSceneNow(0));
    }
    // Runs frames until the game time is at least `t`.
    void runTo(double t) {
        while (world.time() < t - 1e-9) world.runFrame();
    }
    // Fills `buffer` from the front and returns how many entries count; those behind are left from
    // earlier calls. Each call overwrites the last result, so copy what must be kept.
    std::size_t alive(const engine::ParticleSystem& p) { return p.particles(world.time(), buffer); }
    engine::World world;
    engine::ParticleSystem* system = nullptr;
    engine::ParticleSystem* other = nullptr;
    std::array<engine::Particle, engine::ParticleSystem::kMaxAlive> buffer{};
};

TEST_F(Particles, EmitAtTheirRateAndLiveTheirLifetime) {
    struct Case {
        const char* what;
        float rate;
        int burst;
        float burstInterval;
        float lifetime;
        double playFor; // then stop
        double lookAt;  // seconds after play
        std::size_t alive;
    };
    // At rate 10 births fall at 0, 0.1, 0.2 and so on, so look times ending in .05 lie midway
    // between two. At 1.05 those from 0 to 1.0 make 11; at 5.05 with a life of 2, those from 3.1
    // to 5.0 make 20. Stopped at 3.0 and seen at 4.05, 2.1 to 3.0 are left: 10. Overlapping bursts
    // at 3.05 are those of 2.0, 2.5 and 3.0, three times 8.
    const Case cases[] = {
        {"the first one at once", 10, 0, 1, 2, 100, 0, 1},
        {"filling up", 10, 0, 1, 2, 100, 1.05, 11},
        {"full flow: rate x lifetime", 10, 0, 1, 2, 100, 5.05, 20},
        {"stopped: none new, the last live on", 10, 0, 1, 2, 3.0, 4.05, 10},
        {"stopped longer than a life ago", 10, 0, 1, 2, 3.0, 5.1, 0},
        {"a burst at once", 0, 8, 0.5, 0.4, 100, 0, 8},
        {"between bursts, the last has died", 0, 8, 0.5, 0.4, 100, 0.45, 0},
        {"bursts overlapping", 0, 8, 0.5, 1.2, 100, 3.05, 24},
        {"no rate, no particles", 0, 0, 1, 2, 100, 3.0, 0},
    };
    for (const Case& c : cases) {
        system->rate = c.rate;
        system->burst = c.burst;
        system->burstInterval = c.burstInterval;
        system->lifetime = c.lifetime;
        // The clock runs on from case to case, so all times are counted from here.
        const double start = world.time();
        // Play must begin afresh: a particle left by the first case, 1.05 seconds into its life of
        // 2, would turn the second count into 12.
        system->play();
        // A `playFor` of 100 is later than any look time, so those cases are never stopped before
        // the count.
        if (c.lookAt > c.playFor) {
            runTo(start + c.playFor);
            system->stop();
        }
        runTo(start + c.lookAt);
        EXPECT_EQ(alive(*system), c.alive) << c.what;
        EXPECT_LE(alive(*system), system->maxAlive()) << c.what;
        system->stop();
    }
}

TEST_F(Particles, OneGameTimeGivesTheSameParticlesWhereTheirMotionTakesThem) {
    const double start = world.time();
    for (auto* p : {system, other}) {
        p->rate = 5;
        p->lifetime = 3;
        p->velocity = {0, 1, 0};
        p->gravity = {0, -2, 0};
        p->size = {0.2f, 1.0f};
        p->colour = {1, 1, 1, 1};
        p->endColour = {1, 1, 1, 0};
        p->play();
    }
    runTo(start + 2.0);
    // Without spread, area or sway, the oldest particle (born at play) is where a thrown stone is.
    ASSERT_EQ(alive(*system), 11u);
    // The oldest particle comes first. It is copied because the next call to `alive` refills the
    // buffer.
    const engine::Particle oldest = buffer[0];
    // Taken from the clock and not assumed to be 2, since `runTo` may end a little past its
    // target.
    const float age = static_cast<float>(world.time() - start);
    // Velocity times age plus half of gravity times age squared: at age 2 that is 2 - 4 = -2. Size
    // and alpha go evenly from start to end value over the life of 3, so at age 2 they are about
    // 0.73 and 0.33.
    EXPECT_NEAR(oldest.position.y, age - age * age, 1e-4f);
    EXPECT_NEAR(oldest.size, 0.2f + 0.8f * age / 3.0f, 1e-4f);
    EXPECT_NEAR(oldest.colour.a, 1.0f - age / 3.0f, 1e-4f);

    // With randomness, asking twice gives the same; another seed gives others.
    for (auto* p : {system, other}) {
        // Changed after `play` and with no frame in between, yet the comparison below expects the
        // new settings to show: particles are worked out when asked for, not stored.
        p->spread = {0.5f, 0.5f, 0.5f};
        p->area = {1, 0, 1};
        p->wobble = 0.2f;
    }
    other->seed = 2;
    std::array<engine::Particle, engine::ParticleSystem::kMaxAlive> again{}, seeded{};
    // The reference for both comparisons; `alive` must not be called again before the loop has
    // read the buffer.
    const std::size_t n = alive(*system);
    ASSERT_EQ(system->particles(world.time(), again), n);
    ASSERT_EQ(other->particles(world.time(), seeded), n);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(buffer[i].position, again[i].position) << i;
        EXPECT_NE(buffer[i].position, seeded[i].position) << i;
    }
}

TEST_F(Particles, DragSlowsThemAndAPausedGameFreezesThem) {
    system->rate = 1;
    system->lifetime = 10;
    system->velocity = {0, 2, 0};
    system->drag = 1.0f;
    system->play();
    // Shorter than the lifetime of 10, so the particle born at play is still there and is the
    // first in the buffer.
    runTo(world.time() + 8.0);
    ASSERT_GE(alive(*system), 1u);
    const float risen = buffer[0].position.y;
    // With drag the rise is 2 x (1 - e^-t), about 1.999 after 8 seconds.
    EXPECT_LT(risen, 2.0f); // 2 m/s with a drag of 1/s tops out near 2 m
    EXPECT_GT(risen, 1.9f);
    world.setTimeScale(0.0f);
    for (int f = 0; f < 30; ++f) world.runFrame();
    // Also refills the buffer; without this call the next line would compare the old position with
    // itself.
    ASSERT_GE(alive(*system), 1u);
    // Exact equality is meant: thirty frames at time scale 0 leave the game time alone, and the
    // same time gives the same place.
    EXPECT_EQ(buffer[0].position.y, risen);
}

TEST_F(Particles, SceneFileSettingsOutOfRangeAreRefused) {
    engine::Registry registry;
    engine::registerEngineClasses(registry);
    // Wraps the fields in the smallest scene that holds a particle system, so a case differs from
    // the others only in its settings.
    const auto scene = [](const std::string& fields) {
        return R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleSystem", )" + fields + "}]}]}";
    };
    struct Case {
        std::string fields;
        std::string message;
    };
    const Case cases[] = {
        {R"("sprite": "star")", "sprite 'star' is not one of puff, heart, spark, ring"},
        {R"("blend": "multiply")", "blend 'multiply' is not one of alpha, additive"},
        {R"("rate": -1)", "rate must be within"},
        {R"("lifetime": 0)", "lifetime must be within"},
        {R"("burst": 5000)", "burst must be within"},
        {R"("hues": 2)", "hues must be within"},
    };
    for (const Case& c : cases) {
        const std::string message = engine::validateSceneText(scene(c.fields), "fx.json", registry);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.fields << " gave: " << message;
    }
    // Valid settings in the same wrapping must pass, which shows that the refusals above come from
    // the values.
    EXPECT_EQ(engine::validateSceneText(scene(R"("sprite": "heart", "blend": "additive", "facing": "up",
        "rate": 4, "hues": 0.5, "playing": true)"),
                                        "fx.json", registry),
              "");
}

} // namespace
