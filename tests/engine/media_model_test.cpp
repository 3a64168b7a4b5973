// Model files: every committed model reads, its skeleton agrees with its bind matrices and the people
// carry the clips the scenes play; damaged files are refused with a reason, and the loader names the file.
// A prop attached to a bone goes where the bone's pose takes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/media/animator.h"
#include "engine/media/bone_attachment.h"
#include "engine/media/model.h"
#include "engine/media/model_component.h"
#include "engine/media/pose.h"
#include "engine/services/paths.h"

namespace {

// Checks the model reader, the header-only reader, posing and the loader against the committed
// models and against tiny glTF binaries built in memory. The byte helpers feed one another: the
// triangle's binary and JSON go into the container builder, and its bytes go to the readers, which
// answer with either a model or a text giving the reason for refusal. Posing is checked twice, on
// bare matrices and through a running world where an object hangs from a bone. The paths to the
// committed models are relative, so the tests must run from the folder that holds assets.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lowest byte first, as glTF stores its numbers, whatever the machine's own order: 0x46546C67 goes
// out as 67 6C 54 46.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A glTF binary of that JSON and binary chunk.
std::vector<std::uint8_t> glb(std::string json, const std::vector<std::uint8_t>& bin) {
    while (json.size() % 4) json += ' ';
    // The container wants chunks in multiples of 4 bytes. JSON is padded with spaces so that it
    // still parses, the binary with zeros: the triangle's 42 bytes become 44, the byteLength its
    // JSON declares.
    std::vector<std::uint8_t> chunk = bin;
    while (chunk.size() % 4) chunk.push_back(0);
    std::vector<std::uint8_t> out;
    put32(out, 0x46546C67);
    put32(out, 2);
    // Counts the 12-byte file header and two 8-byte chunk headers. The sizes must be taken after
    // padding, or the stated length would disagree with the bytes that follow.
    put32(out, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + chunk.size()));
    put32(out, static_cast<std::uint32_t>(json.size()));
    put32(out, 0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    // Written even when the binary is empty, as a chunk of length 0, so the total above holds for
    // JSON-only files too.
    put32(out, static_cast<std::uint32_t>(chunk.size()));
    put32(out, 0x004E4942);
    out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

// One triangle: three positions (36 bytes) and three 16-bit indices.
std::vector<std::uint8_t> triangleBin() {
    // 9 floats take 36 bytes and the 3 indices 6 more, so the indices start at byte 36, the
    // default offset in the JSON below.
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::uint16_t i[3] = {0, 1, 2};
    std::vector<std::uint8_t> out(sizeof p + sizeof i);
    std::memcpy(out.data(), p, sizeof p);
    std::memcpy(out.data() + sizeof p, i, sizeof i);
    return out;
}

// The triangle's JSON with pieces swapped in: POSITION count, index values' view, the node tree.
std::string triangleJson(int count = 3, std::string nodes = R"([{"mesh":0}])", int indexOffset = 36) {
    // The count is only a claim and does not change the binary. A count of 4 asks for 48 bytes of
    // a 36-byte view; a count of 2 fits the view but leaves index 2 without a vertex.
    return R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":44}],"bufferViews":[)"
           R"({"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":)" +
           std::to_string(indexOffset) +
           R"(,"byteLength":6}],"accessors":[)"
           R"({"bufferView":0,"componentType":5126,"count":)" +
           std::to_string(count) +
           R"(,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},{"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],"nodes":)" +
           nodes + "}";
}

TEST(ModelFiles, EveryCommittedModelReadsAndItsBonesRestAtTheirBindPlace) {
    int people = 0;
    for (const auto& entry : std::filesystem::directory_iterator("assets/models")) {
        if (entry.path().extension() != ".glb") continue;
        SCOPED_TRACE(entry.path().string());
        auto read = engine::readModel(fileBytes(entry.path()));
        // The reason is taken from the result only when the check fails, which is the one case
        // where it holds a string.
        ASSERT_TRUE(std::holds_alternative<engine::ModelAsset>(read)) << std::get<std::string>(read);
        const auto& model = std::get<engine::ModelAsset>(read);
        EXPECT_FALSE(model.primitives.empty());
        // Models without joints, such as furniture, have no skin to compare and need no clips.
        // Whatever has joints is counted as a person and must carry the whole clip list below.
        if (model.joints.empty()) continue;
        ++people;
        // At rest, placement times inverse bind is the identity: the mesh stands as modelled.
        std::vector<engine::Mat4> skin;
        // No clip is given, so the bones keep their rest placement.
        engine::poseModel(model, {}, skin);
        for (const engine::Mat4& m : skin)
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) EXPECT_NEAR(m[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
        for (const char* clip :
             {"idle", "walk", "run", "asleep", "wake", "sit", "eat", "dance", "swim", "talk", "drive"})
            EXPECT_GE(model.clipIndex(clip), 0) << clip;
    }
    // Keeps the test from passing on an empty folder or on models that lost their joints, where
    // the checks above would be skipped.
    EXPECT_GT(people, 10);
}

// A launch reads only a model's header; drawing decodes the rest. Both must tell the same model.
TEST(ModelFiles, TheHeaderAgreesWithTheWholeModel) {
    for (const auto& entry : std::filesystem::directory_iterator("assets/models")) {
        if (entry.path().extension() != ".glb") continue;
        SCOPED_TRACE(entry.path().string());
        const std::vector<std::uint8_t> bytes = fileBytes(entry.path());
        auto header = engine::readModelHeader(bytes);
        // Both readers get the same bytes, so a difference can come only from how they read them.
        auto whole = engine::readModel(bytes);
        ASSERT_TRUE(std::holds_alternative<engine::ModelAsset>(header)) << std::get<std::string>(header);
        ASSERT_TRUE(std::holds_alternative<engine::ModelAsset>(whole));
        const auto& h = std::get<engine::ModelAsset>(header);
        const auto& w = std::get<engine::ModelAsset>(whole);
        // The header must leave the meshes out, yet still know the bounds, which are compared
        // exactly and not within a tolerance.
        EXPECT_TRUE(h.primitives.empty());
        EXPECT_EQ(h.boundsMin, w.boundsMin);
        EXPECT_EQ(h.boundsMax, w.boundsMax);
        // Stops the test on a mismatch, because the loop below indexes both lists by the header's
        // count.
        ASSERT_EQ(h.joints.size(), w.joints.size());
        for (std::size_t j = 0; j < h.joints.size(); ++j) {
            EXPECT_EQ(h.joints[j].name, w.joints[j].name);
            EXPECT_EQ(h.joints[j].parent, w.joints[j].parent);
            EXPECT_EQ(h.joints[j].inverseBind, w.joints[j].inverseBind);
        }
        ASSERT_EQ(h.clips.size(), w.clips.size());
        // Of the clips, just their number, order and names are compared here, not their motion.
        for (std::size_t c = 0; c < h.clips.size(); ++c) EXPECT_EQ(h.clips[c].name, w.clips[c].name);
    }
}

TEST(ModelFiles, AClipMovesTheBonesItNames) {
    auto read = engine::readModel(fileBytes("assets/models/boy_casual.glb"));
    const auto& model = std::get<engine::ModelAsset>(read);
    engine::AnimatorState walk{"Walk", "walk"}, idle{"Idle", "idle"};
    std::vector<engine::Mat4> a, b, half;
    engine::poseModel(model, {&walk, 0.225f}, a);
    engine::poseModel(model, {&walk, 0.675f}, b); // half a stride later the legs have swapped
    // The same moment of the walk as in b, mixed half and half with the start of idle.
    engine::poseModel(model, {&walk, 0.675f, &idle, 0.0f, 0.5f}, half);
    int legL = -1;
    for (std::size_t j = 0; j < model.joints.size(); ++j)
        if (model.joints[j].name == "ShinL") legL = static_cast<int>(j);
    // The search leaves -1 when no joint has that name, and the index is used unchecked in the
    // lambda below.
    ASSERT_GE(legL, 0);
    // A skin matrix is the identity at rest, so it takes a point given in the model's unposed
    // space to where the pose puts it. The point lies near the ground by the left foot; its w of 1
    // lets the matrix's translation count.
    const auto foot = [&](const std::vector<engine::Mat4>& s) {
        return engine::Vec3(s[legL] * glm::vec4(-0.09f, 0.04f, 0.0f, 1.0f));
    };
    EXPECT_GT(foot(a).z - foot(b).z, 0.3f) << "the left foot goes from ahead to behind";
    // Sizes are compared without sign, since the foot is behind at this moment and its z may be
    // negative.
    EXPECT_LT(std::abs(foot(half).z), std::abs(foot(b).z)) << "half blended from idle, the stride is shorter";
}

TEST(ModelFiles, APropOnTheHandBoneGoesWhereTheHandIsPosed) {
    auto read = engine::readModel(fileBytes("assets/models/boy_casual.glb"));
    // The asset is moved out of the read result, which must not be used afterwards.
    auto asset = std::make_shared<const engine::ModelFile>(std::get<engine::ModelAsset>(std::move(read)));
    engine::World world;
    // Filled in by the scene's builder, so these pointers mean something only after the scene has
    // loaded.
    engine::Animator* animator = nullptr;
    engine::SceneObject* snack = nullptr;
    world.addScene("Fixture", [&](engine::Scene& scene) {
        auto& figure = scene.createRoot("Figure");
        figure.add<engine::Model>().asset = asset;
        animator = &figure.add<engine::Animator>();
        animator->setGraph({"Stand = idle", "Carry = carryIdle", "Munch = munchIdle",
                            "Stand -> Carry when MoveSet_ID > 0.25", "Carry -> Munch when Istrigger"});
        snack = &figure.createChild("Snack");
        // The snack is a child of the figure, so this position and the ones read later are in the
        // figure's space, not the forearm's.
        snack->setLocalPosition({0.26f, 0.81f, 0.0f}); // the tip of the right hand, arm hanging
        snack->add<engine::BoneAttachment>().bone = "ForearmR";
    });
    ASSERT_TRUE(world.loadSceneNow(0));
    world.noteFrameDrawn(); // as a player does
    // Time for the standing pose to reach the snack before it is measured.
    for (int i = 0; i < 30; ++i) world.runFrame();
    EXPECT_LT(snack->localPosition().z, 0.1f) << "standing, the hand hangs at the side";
    // 0.5 is above the graph's threshold of 0.25, so Stand gives way to Carry; the 60 frames leave
    // time for the change of pose.
    animator->setFloat("MoveSet_ID", 0.5f);
    for (int i = 0; i < 60; ++i) world.runFrame();
    const engine::Vec3 carried = snack->localPosition();
    EXPECT_GT(carried.z, 0.3f) << "carried, it is held out in front";
    EXPECT_GT(carried.y, 0.95f) << "and raised with the forearm";
    EXPECT_GT(std::abs(snack->localEulerAngles().x), 45.0f) << "turned with the forearm";
    // Munching bends the back: the hand, and the snack in it, go with it, a bite at a time.
    animator->setBool("Istrigger", true);
    // Both extremes start at the carried height and widen frame by frame. The spread is what
    // counts, as one sample could catch the hand at any point of a bite: heights from 1.00 to 1.03
    // would pass, 1.00 to 1.01 would not.
    float lowest = carried.y, highest = carried.y;
    for (int i = 0; i < 90; ++i) {
        world.runFrame();
        lowest = std::min(lowest, snack->localPosition().y);
        highest = std::max(highest, snack->localPosition().y);
    }
    EXPECT_GT(highest - lowest, 0.02f);
}

// The reason is a piece of text to be found within the refusal, not the whole message, so wording
// around it may change freely.
struct Damaged {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;
    bool inTheHeader = true; // a launch, reading the header only, refuses it too
};

// The triangle with `extras` added at the top and in "asset", as given.
std::string triangleWithExtras(const std::string& extras, const std::string& assetExtras = "0") {
    // Both texts go in unquoted and must be valid JSON themselves; callers wanting a string add
    // its quotes. The first insertion lands just after the root's opening brace, the second just
    // after the brace of "asset", found by search, so the extras must not contain that key.
    std::string json = triangleJson();
    json.insert(1, R"("extras":)" + extras + ",");
    const std::string asset = R"("asset":{)";
    json.insert(json.find(asset) + asset.size(), R"("extras":)" + assetExtras + ",");
    return json;
}

// Builds the text in loops, so great depths cost no stack here. An object needs a value after its
// key, hence the innermost 0: a depth of 2 with '{' gives {"a":{"a":0}}.
std::string nested(int depth, char open, const std::string& inner = "") {
    const std::string close = open == '[' ? "]" : "}";
    std::string text;
    for (int i = 0; i < depth; ++i) text += open == '[' ? "[" : R"({"a":)";
    text += inner.empty() ? (open == '[' ? "" : "0") : inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(ModelFiles, DamagedFilesAreRefusedWithAReason) {
    const std::vector<std::uint8_t> real = fileBytes("assets/models/chair.glb");
    std::vector<std::uint8_t> badLength = real;
    // Byte 8 is the lowest byte of the total length. That length is a multiple of 4, so its low
    // byte is at most 252 and 0xff claims more than the file has.
    badLength[8] = 0xff;
    const char* tooDeep = "nests deeper than 64 levels";
    // The root object counts as a level: 64 arrays in the top extras make 65 and are refused. The
    // index case is the one a header read lets through, because the bad index shows only once the
    // indices are decoded.
    const std::vector<Damaged> cases = {
        {"no glTF at all", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a glTF binary"},
        {"cut short",
         std::vector<std::uint8_t>(real.begin(), real.begin() + static_cast<long>(real.size() / 2)), ""},
        {"a header longer than the file", badLength, ""},
        {"JSON that does not parse", glb("{\"asset\": [", {}), ""},
        {"positions past their buffer view", glb(triangleJson(4), triangleBin()),
         "runs past its buffer view"},
        {"indices past the vertices", glb(triangleJson(2, R"([{"mesh":0}])"), triangleBin()),
         "vertex past the end", false},
        {"JSON nested past the limit, where nothing reads it",
         glb(R"({"asset":{"version":"2.0","extras":)" + std::string(20000, '[') + std::string(20000, ']') +
                 "}}",
             {}),
         "nests deeper"},
        {"a node tree that loops",
         glb(triangleJson(3, R"([{"mesh":0,"children":[1]},{"children":[0]}])"), triangleBin()), "loops"},
        {"larger than the limit", std::vector<std::uint8_t>(engine::ModelLimits::fileBytes + 1, 'g'),
         "larger than"},
        // Nesting like this overflowed the stack of the recursive JSON parser the reader used before.
        {"arrays 20000 deep in extras", glb(triangleWithExtras(nested(20000, '[')), triangleBin()), tooDeep},
        {"arrays 20000 deep in asset.extras", glb(triangleWithExtras("0", nested(20000, '[')), triangleBin()),
         tooDeep},
        {"objects 20000 deep", glb(triangleWithExtras(nested(20000, '{')), triangleBin()), tooDeep},
        {"one level too deep", glb(triangleWithExtras(nested(64, '[')), triangleBin()), tooDeep},
        {"a JSON chunk over its limit",
         glb(triangleWithExtras('"' + std::string(engine::ModelLimits::jsonBytes, 'x') + '"'), triangleBin()),
         "the JSON is larger than 1 MiB"},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = engine::readModel(c.bytes);
        ASSERT_TRUE(std::holds_alternative<std::string>(read));
        EXPECT_FALSE(std::get<std::string>(read).empty());
        EXPECT_NE(std::get<std::string>(read).find(c.reason), std::string::npos)
            << std::get<std::string>(read);
        // Compared both ways: a header read that refuses the index case fails the test just as one
        // that accepts another case does.
        EXPECT_EQ(std::holds_alternative<std::string>(engine::readModelHeader(c.bytes)), c.inTheHeader);
    }
    // The fixture itself is sound: the refusals above come from the damage. Nesting up to the limit
    // reads, and brackets inside strings do not count.
    for (const std::string& json : {triangleJson(), triangleWithExtras(nested(63, '[')),
                                    triangleWithExtras('"' + std::string(100, '[') + R"(\"{{")")}) {
        // 63 arrays inside the root reach exactly 64 levels. In the last text the escaped quote
        // does not end the string, so the braces after it still belong to the string and must not
        // be counted.
        auto read = engine::readModel(glb(json, triangleBin()));
        EXPECT_TRUE(std::holds_alternative<engine::ModelAsset>(read)) << std::get<std::string>(read);
    }
}

TEST(ModelFiles, TheLoaderNamesTheFileAndStaysInsideTheResourceFolder) {
    // The process number keeps test runs going on at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("model_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "models");
    const std::vector<std::uint8_t> real = fileBytes("assets/models/chair.glb");
    // The stream is a temporary, so the file is written out and closed by the end of the
    // statement, before the loader opens it.
    std::ofstream(folder / "models" / "broken.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(real.data()), static_cast<std::streamsize>(real.size() / 3));
    std::ofstream(folder / "models" / "chair.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(real.data()), static_cast<std::streamsize>(real.size()));
    const std::vector<std::uint8_t> badMesh = glb(triangleJson(2), triangleBin()); // a sound header
    std::ofstream(folder / "models" / "bad_mesh.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(badMesh.data()), static_cast<std::streamsize>(badMesh.size()));
    // The resource folder is shared by the whole process. The loads are done and the old folder
    // put back before the first check, so an ASSERT that ends the test early cannot leave later
    // tests pointing at a deleted folder.
    const std::filesystem::path before = engine::resourceFolder();
    engine::setResourceFolder(folder);
    const engine::LoadedModel broken = engine::loadModel("models/broken");
    const engine::LoadedModel missing = engine::loadModel("models/none");
    const engine::LoadedModel outside = engine::loadModel("../models/chair");
    const engine::LoadedModel first = engine::loadModel("models/chair");
    // The same file with its extension spelled out, which must lead to the same shared model as
    // the name without it.
    const engine::LoadedModel again = engine::loadModel("models/chair.glb");
    const engine::LoadedModel meshLater = engine::loadModel("models/bad_mesh");
    engine::setResourceFolder(before);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(broken.model, nullptr);
    // Searching backwards from position 0 can match only at the very start, so the message must
    // begin with the full path and a colon.
    EXPECT_EQ(broken.error.rfind((folder / "models" / "broken.glb").string() + ": ", 0), 0u) << broken.error;
    EXPECT_NE(missing.error.find("none.glb"), std::string::npos) << missing.error;
    EXPECT_NE(outside.error.find("climbs out"), std::string::npos) << outside.error;
    ASSERT_NE(first.model, nullptr) << first.error;
    EXPECT_EQ(first.model, again.model) << "read once, shared";
    // The meshes wait for the first draw, from the bytes read at launch (the file is gone by now).
    EXPECT_TRUE(first.model->header().primitives.empty());
    ASSERT_NE(first.model->whole(), nullptr);
    EXPECT_FALSE(first.model->whole()->primitives.empty());
    // With a count of 2 the header reads well, so loading succeeds; the damage comes to light only
    // when the whole model is asked for.
    ASSERT_NE(meshLater.model, nullptr) << meshLater.error;
    EXPECT_EQ(meshLater.model->whole(), nullptr) << "damaged meshes draw nothing";
}

} // namespace
