// The baked navigation meshes: the committed files are what the bake makes of the scenes today, the
// reader refuses every kind of malformed file with its message, and the launch refuses a missing,
// damaged or stale bake while edits away from the walkable geometry keep a bake good.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "app/game.h"
#include "engine/motion/nav_query.h"
#include "engine/motion/navigation.h"
#include "engine/services/paths.h"
#include "tools/navbake/bake.h"

namespace {

namespace fs = std::filesystem;
using engine::NavMesh;

// A file that cannot be opened reads as an empty vector, so a missing bake shows up as a failed
// comparison in the caller, not as an exception.
std::vector<std::uint8_t> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CommittedBakes, MatchAFreshBakeOfEveryScene) {
    game::GameSetup setup;
    // With the check on, a stale bake would make create fail, and no scene would reach the byte
    // comparison below.
    setup.checkNavigation = false;
    auto created = game::Game::create(setup);
    // The message is only evaluated when the assertion fails, which is when the variant holds the
    // error text; std::get would throw otherwise.
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<game::Game>>(created))
        << std::get<std::string>(created);
    engine::World& world = std::get<std::unique_ptr<game::Game>>(created)->world();
    int baked = 0;
    for (int i = 0; i < world.sceneCount(); ++i) {
        const std::string& name = world.sceneName(i);
        // An ASSERT inside the lambda leaves only the lambda, so one scene that fails to bake does
        // not keep the later ones from being compared.
        ASSERT_TRUE(world.inspectScene(i, [&](const engine::Scene& scene) {
            const engine::NavGeometry geometry = engine::collectNavGeometry(scene);
            // A scene with no geometry to bake needs no file and is not counted.
            if (geometry.empty()) return;
            const auto mesh = navbake::bake(geometry, world.navigation().settings);
            ASSERT_TRUE(mesh) << name;
            // Comparing whole files byte for byte relies on the bake giving the same result for
            // the same geometry and settings, so the settings must be the world's own.
            EXPECT_EQ(engine::writeNavMesh(*mesh), readBytes(engine::navBakeFile("assets", name)))
                << "assets/navigation/" << name
                << ".nav is not what the scene bakes to today: run scripts/bake";
            ++baked;
        }));
    }
    // Without this the test would pass if every scene came back with empty geometry and nothing
    // was compared.
    EXPECT_GE(baked, 1); // the town at least
}

// A wide open ground with many small obstacles: the regions would hold every pillar as a hole, and
// one outline of thousands of corners took minutes to cut into polygons. It bakes, with the pillars
// kept out and a way through them.
TEST(Bake, AWideGroundWithManySmallObstaclesBakesAroundEach) {
    constexpr float kSide = 160.0f;
    engine::NavGeometry ground;
    const glm::mat3 axes{1.0f};
    // Boxes are given by centre and half extents: the ground runs from -80 to 80 on both axes, and
    // each pillar below is 1 wide and stands from height 0 to 2.
    ground.walkable.box({0, 0, 0}, axes, {kSide * 0.5f, 0.0f, kSide * 0.5f});
    std::vector<engine::Vec3> pillars;
    // Both loops run from -76 to 76 in steps of 4, which makes 39 x 39 = 1521 pillars with gaps of
    // 3 between them and a free strip along the edge.
    for (float x = -kSide * 0.5f + 4.0f; x < kSide * 0.5f - 1.0f; x += 4.0f)
        for (float z = -kSide * 0.5f + 4.0f; z < kSide * 0.5f - 1.0f; z += 4.0f) {
            ground.obstacles.box({x, 1.0f, z}, axes, {0.5f, 1.0f, 0.5f});
            pillars.push_back({x, 0.0f, z});
        }
    std::string why;
    const auto mesh = navbake::bake(ground, engine::NavSettings{}, &why);
    ASSERT_TRUE(mesh) << why;
    const engine::NavQuery query(*mesh);
    for (const engine::Vec3& pillar : pillars) {
        const auto on = query.nearest(pillar, {0.1f, 1.0f, 0.1f});
        // A polygon found near the pillar is not yet a fault, as the search box has some width; it
        // must also contain the pillar's centre.
        EXPECT_FALSE(on && query.contains(on->poly, pillar))
            << "a pillar at " << pillar.x << ", " << pillar.z;
    }
    // Opposite corners of the ground, in the strip outside the outermost pillars, so the path has
    // to cross the whole mesh.
    const auto from = query.nearest({-78, 0, -78}, {2, 2, 2}), to = query.nearest({78, 0, 78}, {2, 2, 2});
    ASSERT_TRUE(from && to);
    std::vector<engine::Vec3> corners;
    ASSERT_TRUE(query.findPath(*from, *to, corners));
    // The end is compared as well, since a path that stops part of the way would not finish at the
    // target.
    EXPECT_LT(glm::distance(corners.back(), to->position), 0.01f);
}

TEST(BakeFile, ReaderRefusesMalformedFiles) {
    const std::vector<std::uint8_t> good = readBytes("assets/navigation/GamePlay.nav");
    const auto read = engine::readNavMesh(good);
    ASSERT_TRUE(std::holds_alternative<NavMesh>(read)) << std::get<std::string>(read);
    const NavMesh& mesh = std::get<NavMesh>(read);
    EXPECT_EQ(engine::writeNavMesh(mesh), good);

    // Changes to the bytes as they are, and changes to the mesh written back with a right checksum.
    using Bytes = std::vector<std::uint8_t>;
    // Recomputes the checksum over everything but the last 8 bytes and stores it there, lowest
    // byte first. Without it each changed file would be refused as damaged before the check its
    // case is about. The input must hold at least 8 bytes.
    auto sealed = [](Bytes b) {
        const std::uint64_t sum = engine::navMeshChecksum(std::span(b).first(b.size() - 8));
        for (int i = 0; i < 8; ++i)
            b[b.size() - 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (8 * i));
        return b;
    };
    // Each edit works on its own copy, so the cases do not affect one another.
    auto edited = [&](const std::function<void(NavMesh&)>& edit) {
        NavMesh m = mesh;
        edit(m);
        return engine::writeNavMesh(m);
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // The edits index the committed mesh without checking, up to polygon 5 and height vertex 7,
    // and the byte cases reach offset 200; a much smaller bake would need other indices.
    const Case cases[] = {
        {"empty", {}, "not a navigation mesh file"},
        {"a scene file", Bytes{'{', '"', 'o', 'b', 'j', 'e', 'c', 't', 's', '"', ':', '[', ']', '}'},
         "not a navigation mesh file"},
        {"truncated", Bytes(good.begin(), good.begin() + 100), "damaged"},
        {"a flipped byte",
         [&] {
             Bytes b = good;
             // Not sealed on purpose: the old checksum no longer fits, and that is what must be
             // noticed.
             b[200] ^= 0x10;
             return b;
         }(),
         "damaged"},
        {"a later version",
         [&] {
             Bytes b = good;
             b[8] = 2;
             return sealed(b);
         }(),
         "format version 2, this build reads version 1"},
        {"more polygons than its bytes",
         [&] {
             Bytes b = good;
             // Raises the lowest byte of the polygon count, so the counts ask for more bytes than
             // the file has.
             b[64] += 1;
             return sealed(b);
         }(),
         "its size does not match its counts"},
        {"a vast count",
         [&] {
             Bytes b = good;
             // The highest byte of the same count: it becomes at least 0x7f000000, over two
             // thousand million. The expected message shows that the limit on counts is tested
             // before the size is compared.
             b[67] = 0x7f;
             return sealed(b);
         }(),
         "more polygons or vertices"},
        {"a corner out of range", edited([](NavMesh& m) { m.polys[3].verts[1] = 60000; }),
         "polygon 3 names a vertex that is not there"},
        {"a neighbour out of range", edited([](NavMesh& m) { m.polys[5].neighbours[0] = 9999; }),
         "polygon 5 names a neighbour"},
        {"its own neighbour", edited([](NavMesh& m) { m.polys[5].neighbours[0] = 5; }),
         "polygon 5 names a neighbour"},
        {"two corners", edited([](NavMesh& m) { m.polys[0].vertCount = 2; }), "polygon 0 has 2 corners"},
        {"heights out of range", edited([](NavMesh& m) { m.details[2].triBase = 1u << 30; }),
         "polygon 2 has height triangles out of range"},
        {"a height triangle past its vertices",
         edited([](NavMesh& m) { m.detailTris[m.details[4].triBase][1] = 250; }),
         "polygon 4 has a height triangle"},
        {"a height that is no number", edited([](NavMesh& m) { m.detailVerts[7].y = NAN; }),
         "a height is not a finite number"},
        {"cells of no size", edited([](NavMesh& m) { m.cellSize = 0.0f; }), "the cell size is out of range"},
    };
    for (const Case& c : cases) {
        const auto result = engine::readNavMesh(c.bytes);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.what << ": read as a mesh";
        EXPECT_NE(std::get<std::string>(result).find(c.message), std::string::npos)
            << c.what << ": " << std::get<std::string>(result);
    }
}

// A copy of the game's scenes and bakes that a case may change before the launch checks it.
class LaunchCheck : public ::testing::Test {
public:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("studentday-bake-test-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy("assets", folder, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(folder); }
    // Returns the error text of a refused launch, or an empty string when the game was created.
    std::string launch() {
        game::GameSetup setup;
        setup.assets = folder;
        setup.dataDir = folder / "data";
        auto created = game::Game::create(setup);
        // The resource folder is shared by the whole process, so it goes back to the real assets
        // on success and failure alike, before the copy is deleted.
        engine::setResourceFolder("assets");
        if (auto* error = std::get_if<std::string>(&created)) return *error;
        return "";
    }
    // Replaces the first match only. If the text is not in the scene the assertion fails and the
    // file stays as it was, but the caller still goes on to launch.
    void replaceInScene(const std::string& from, const std::string& to) {
        const fs::path file = folder / "scenes" / "GamePlay.json";
        std::string text = readText(file);
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        // The temporary stream closes at the end of the statement, so the new text is on disk
        // before the launch reads it.
        std::ofstream(file, std::ios::trunc) << text;
    }
    fs::path folder;
};

TEST_F(LaunchCheck, RefusesAMissingDamagedOrStaleBakeAndNamesTheFix) {
    struct Case {
        const char* what;
        std::function<void(LaunchCheck&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"missing", [](LaunchCheck& t) { fs::remove(t.folder / "navigation" / "GamePlay.nav"); },
         "no such file"},
        {"damaged",
         [](LaunchCheck& t) {
             auto bytes = readBytes(t.folder / "navigation" / "GamePlay.nav");
             bytes[bytes.size() / 2] ^= 1;
             writeBytes(t.folder / "navigation" / "GamePlay.nav", bytes);
         },
         "damaged"},
        {"a wall moved",
         [](LaunchCheck& t) {
             // Here the bake file itself stays intact, checksum included; only comparing it with
             // the scene's present geometry can tell that it is out of date.
             t.replaceInScene(R"("name": "NorthWall", "position": [-4, 1.5, 26])",
                              R"("name": "NorthWall", "position": [-4, 1.5, 25])");
         },
         "is stale"},
        {"ground grown",
         [](LaunchCheck& t) { t.replaceInScene(R"("size": [28, 0, 46])", R"("size": [28, 0, 47])"); },
         "is stale"},
    };
    // The untouched copy must launch first, so that each refusal below comes from its case's
    // change.
    ASSERT_EQ(launch(), "");
    for (const Case& c : cases) {
        // Starts each case from a fresh copy; otherwise the changes would pile up and the first
        // one would hide the rest.
        SetUp();
        c.change(*this);
        const std::string error = launch();
        EXPECT_NE(error.find("Navigation mesh of scene \"GamePlay\""), std::string::npos)
            << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find("re-bake it with `scripts/bake GamePlay`"), std::string::npos)
            << c.what << ": " << error;
    }
}

TEST_F(LaunchCheck, EditsAwayFromTheWalkableGeometryKeepTheBake) {
    // The agent's speed and starting place are not part of the geometry the bake is made from, so
    // changing them must not call for a new bake.
    replaceInScene(R"({"type": "NavAgent", "speed": 4.5)", R"({"type": "NavAgent", "speed": 3)");
    replaceInScene(R"("name": "Follower", "active": false, "position": [-16, 0, -35])",
                   R"("name": "Follower", "active": false, "position": [-15, 0, -35])");
    EXPECT_EQ(launch(), "");
}

} // namespace
