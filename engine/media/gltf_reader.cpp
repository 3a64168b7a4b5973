// Reading a glTF binary into a ModelAsset. The only file that includes tinygltf (and through it the
// JSON parser): it is compiled once. tinygltf checks the container; everything it leaves unchecked
// (accessor ranges, indices, the node tree, the skin, animation keys) is checked here before use.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <fstream> // its writer needs it even without file access
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/media/model.h"

namespace engine {
namespace {

struct Refused {
    std::string why;
};

[[noreturn]] void refuse(std::string why) {
    throw Refused{std::move(why)};
}

int components(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    case TINYGLTF_TYPE_MAT4:
        return 16;
    default:
        return 0;
    }
}

int componentBytes(int componentType) {
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
    case TINYGLTF_COMPONENT_TYPE_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
    case TINYGLTF_COMPONENT_TYPE_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// An accessor whose every element lies inside its buffer view and buffer; reads elements as floats
// (normalised integers scaled to 0..1, other integers as they are).
class Elements {
public:
    Elements(const tinygltf::Model& m, int index, const std::string& what) : what_(what) {
        if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size())
            refuse(what + ": no such accessor");
        const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
        if (a.sparse.isSparse) refuse(what + ": sparse accessors are not supported");
        width_ = components(a.type);
        size_ = componentBytes(a.componentType);
        if (width_ == 0 || size_ == 0) refuse(what + ": an unknown accessor type");
        type_ = a.componentType;
        normalized_ = a.normalized;
        count_ = a.count;
        if (count_ == 0) refuse(what + ": an empty accessor");
        if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size())
            refuse(what + ": the accessor has no buffer view");
        const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m.buffers.size())
            refuse(what + ": the buffer view has no buffer");
        const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
        const std::size_t element = static_cast<std::size_t>(width_) * static_cast<std::size_t>(size_);
        stride_ = v.byteStride != 0 ? v.byteStride : element;
        if (stride_ < element || stride_ > 252) refuse(what + ": a bad byte stride");
        // In 64 bits: nothing here can wrap for counts and offsets that fit a 4 MiB file's numbers.
        const std::uint64_t span = std::uint64_t{stride_} * (count_ - 1) + element;
        if (a.byteOffset > v.byteLength || span > v.byteLength - a.byteOffset)
            refuse(what + ": the accessor runs past its buffer view");
        if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
            refuse(what + ": the buffer view runs past its buffer");
        base_ = data.data() + v.byteOffset + a.byteOffset;
    }

    std::size_t count() const { return count_; }
    int width() const { return width_; }
    int componentType() const { return type_; }

    void expect(int width, std::size_t count) const {
        if (width_ != width) refuse(what_ + ": expected " + std::to_string(width) + " components");
        if (count != 0 && count_ != count)
            refuse(what_ + ": expected " + std::to_string(count) + " entries, found " +
                   std::to_string(count_));
    }

    float at(std::size_t i, int c) const {
        const unsigned char* p =
            base_ + stride_ * i + static_cast<std::size_t>(c) * static_cast<std::size_t>(size_);
        float out = 0.0f;
        switch (type_) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            std::memcpy(&out, p, 4);
            if (!std::isfinite(out)) refuse(what_ + ": a number that is not finite");
            return out;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized_ ? *p / 255.0f : *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized_ ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return normalized_ ? static_cast<float>(v / 4294967295.0) : static_cast<float>(v);
        }
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<std::int8_t>(*p);
            return normalized_ ? std::max(v / 127.0f, -1.0f) : v;
        }
        default: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return normalized_ ? std::max(v / 32767.0f, -1.0f) : v;
        }
        }
    }

    std::uint32_t index(std::size_t i) const {
        const unsigned char* p = base_ + stride_ * i;
        switch (type_) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default:
            refuse(what_ + ": indices must be unsigned integers");
        }
    }

private:
    std::string what_;
    const unsigned char* base_ = nullptr;
    std::size_t count_ = 0, stride_ = 0;
    int width_ = 0, size_ = 0, type_ = 0;
    bool normalized_ = false;
};

bool finite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

Mat4 localMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        if (!finite(n.matrix)) refuse("node '" + n.name + "': a number that is not finite");
        Mat4 m;
        for (int i = 0; i < 16; ++i)
            m[i / 4][i % 4] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        return m;
    }
    Mat4 m{1.0f};
    if (n.translation.size() == 3)
        m = glm::translate(m, Vec3(n.translation[0], n.translation[1], n.translation[2]));
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(
            glm::normalize(Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]))));
    if (n.scale.size() == 3) m = glm::scale(m, Vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

// The parent of every node (-1 for roots); refuses a node with two parents and a tree that loops.
std::vector<int> parents(const tinygltf::Model& m) {
    const std::size_t n = m.nodes.size();
    std::vector<int> parent(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const tinygltf::Node& node = m.nodes[i];
        if (!finite(node.translation) || !finite(node.rotation) || !finite(node.scale))
            refuse("node '" + node.name + "': a number that is not finite");
        for (int c : node.children) {
            if (c < 0 || static_cast<std::size_t>(c) >= n)
                refuse("node '" + node.name + "': no such child node");
            if (parent[static_cast<std::size_t>(c)] != -1 || static_cast<std::size_t>(c) == i)
                refuse("node '" + node.name + "': a node has two parents");
            parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t steps = 0;
        for (int at = parent[i]; at != -1; at = parent[static_cast<std::size_t>(at)])
            if (++steps > n) refuse("the node tree loops");
    }
    return parent;
}

Mat4 globalMatrix(const tinygltf::Model& m, const std::vector<int>& parent, int node) {
    Mat4 out{1.0f};
    for (int at = node; at != -1; at = parent[static_cast<std::size_t>(at)])
        out = localMatrix(m.nodes[static_cast<std::size_t>(at)]) * out;
    return out;
}

struct Skeleton {
    std::vector<ModelJoint> joints;
    std::vector<int> nodeToJoint; // -1 for nodes that are no bone
    std::vector<int> skinToJoint; // the skin's joint order to ours (parents first)
};

Skeleton readSkin(const tinygltf::Model& m, const std::vector<int>& parent) {
    Skeleton s;
    s.nodeToJoint.assign(m.nodes.size(), -1);
    if (m.skins.empty()) return s;
    if (m.skins.size() > 1) refuse("more than one skin");
    const tinygltf::Skin& skin = m.skins[0];
    if (skin.joints.empty() || skin.joints.size() > ModelLimits::joints)
        refuse("a skin of " + std::to_string(skin.joints.size()) + " bones (1 to " +
               std::to_string(ModelLimits::joints) + " are supported)");
    std::vector<int> skinOf(m.nodes.size(), -1);
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        const int node = skin.joints[j];
        if (node < 0 || static_cast<std::size_t>(node) >= m.nodes.size()) refuse("a bone that is no node");
        if (skinOf[static_cast<std::size_t>(node)] != -1) refuse("a node that is two bones");
        if (m.nodes[static_cast<std::size_t>(node)].matrix.size() == 16) refuse("a bone placed by a matrix");
        skinOf[static_cast<std::size_t>(node)] = static_cast<int>(j);
    }
    // The nearest ancestor that is a bone; depth orders parents before children.
    const std::size_t count = skin.joints.size();
    std::vector<int> jointParent(count, -1);
    std::vector<std::size_t> depth(count, 0);
    for (std::size_t j = 0; j < count; ++j) {
        for (int at = parent[static_cast<std::size_t>(skin.joints[j])]; at != -1;
             at = parent[static_cast<std::size_t>(at)]) {
            if (skinOf[static_cast<std::size_t>(at)] != -1) {
                if (jointParent[j] == -1) jointParent[j] = skinOf[static_cast<std::size_t>(at)];
                ++depth[j];
            }
        }
    }
    std::vector<std::size_t> order(count);
    for (std::size_t j = 0; j < count; ++j) order[j] = j;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });
    s.skinToJoint.assign(count, 0);
    for (std::size_t k = 0; k < count; ++k) s.skinToJoint[order[k]] = static_cast<int>(k);
    std::vector<Mat4> inverse(count, Mat4{1.0f});
    if (skin.inverseBindMatrices >= 0) {
        const Elements e(m, skin.inverseBindMatrices, "the skin's inverse bind matrices");
        e.expect(16, count);
        for (std::size_t j = 0; j < count; ++j)
            for (int c = 0; c < 16; ++c) inverse[j][c / 4][c % 4] = e.at(j, c);
    }
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t j = order[k];
        const tinygltf::Node& node = m.nodes[static_cast<std::size_t>(skin.joints[j])];
        ModelJoint joint;
        joint.name = node.name;
        joint.parent = jointParent[j] == -1 ? -1 : s.skinToJoint[static_cast<std::size_t>(jointParent[j])];
        if (node.translation.size() == 3)
            joint.translation = Vec3(node.translation[0], node.translation[1], node.translation[2]);
        if (node.rotation.size() == 4)
            joint.rotation = glm::normalize(
                Quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                     static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
        if (node.scale.size() == 3) joint.scale = Vec3(node.scale[0], node.scale[1], node.scale[2]);
        joint.inverseBind = inverse[j];
        s.nodeToJoint[static_cast<std::size_t>(skin.joints[j])] = static_cast<int>(k);
        s.joints.push_back(std::move(joint));
    }
    return s;
}

void readPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& p, const Mat4* place,
                   const Skeleton& skeleton, ModelAsset& out, std::size_t& vertexTotal,
                   std::size_t& indexTotal) {
    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) refuse("a primitive that is not triangles");
    const auto attribute = [&](const char* name) {
        const auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    if (attribute("POSITION") < 0) refuse("a primitive without positions");
    const Elements positions(m, attribute("POSITION"), "POSITION");
    positions.expect(3, 0);
    if (positions.componentType() != TINYGLTF_COMPONENT_TYPE_FLOAT) refuse("POSITION: expected floats");
    const std::size_t n = positions.count();
    vertexTotal += n;
    if (vertexTotal > ModelLimits::vertices)
        refuse("more than " + std::to_string(ModelLimits::vertices) + " vertices");
    ModelPrimitive prim;
    prim.vertices.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        prim.vertices[i].position = Vec3(positions.at(i, 0), positions.at(i, 1), positions.at(i, 2));
    if (const int a = attribute("NORMAL"); a >= 0) {
        const Elements e(m, a, "NORMAL");
        e.expect(3, n);
        for (std::size_t i = 0; i < n; ++i)
            prim.vertices[i].normal = Vec3(e.at(i, 0), e.at(i, 1), e.at(i, 2));
    }
    if (const int a = attribute("COLOR_0"); a >= 0) {
        const Elements e(m, a, "COLOR_0");
        if (e.width() != 3) e.expect(4, n);
        e.expect(e.width(), n);
        for (std::size_t i = 0; i < n; ++i)
            prim.vertices[i].colour =
                glm::vec4(e.at(i, 0), e.at(i, 1), e.at(i, 2), e.width() == 4 ? e.at(i, 3) : 1.0f);
    }
    glm::vec4 base{1.0f};
    if (p.material >= 0) {
        if (static_cast<std::size_t>(p.material) >= m.materials.size()) refuse("no such material");
        const tinygltf::Material& mat = m.materials[static_cast<std::size_t>(p.material)];
        const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4 && finite(f)) base = glm::vec4(f[0], f[1], f[2], f[3]);
        prim.blend = mat.alphaMode == "BLEND";
    }
    for (ModelVertex& v : prim.vertices) v.colour *= base;
    const bool skinned = !skeleton.joints.empty() && place == nullptr;
    if (skinned) {
        if (attribute("JOINTS_0") < 0 || attribute("WEIGHTS_0") < 0)
            refuse("a skinned primitive without bones");
        const Elements joints(m, attribute("JOINTS_0"), "JOINTS_0");
        const Elements weights(m, attribute("WEIGHTS_0"), "WEIGHTS_0");
        joints.expect(4, n);
        weights.expect(4, n);
        for (std::size_t i = 0; i < n; ++i) {
            for (int c = 0; c < 4; ++c) {
                const float j = joints.at(i, c);
                if (j < 0.0f || j >= static_cast<float>(skeleton.joints.size()))
                    refuse("JOINTS_0: no such bone");
                prim.vertices[i].joints[c] =
                    static_cast<std::uint8_t>(skeleton.skinToJoint[static_cast<std::size_t>(j)]);
                prim.vertices[i].weights[c] = weights.at(i, c);
            }
        }
    } else if (place) {
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(*place)));
        for (ModelVertex& v : prim.vertices) {
            v.position = Vec3(*place * glm::vec4(v.position, 1.0f));
            const Vec3 nrm = normalMatrix * v.normal;
            v.normal = glm::length(nrm) > 0.0f ? glm::normalize(nrm) : Vec3(0.0f, 1.0f, 0.0f);
        }
    }
    if (p.indices >= 0) {
        const Elements e(m, p.indices, "indices");
        e.expect(1, 0);
        if (e.count() % 3 != 0) refuse("indices: not a whole number of triangles");
        indexTotal += e.count();
        if (indexTotal > ModelLimits::indices)
            refuse("more than " + std::to_string(ModelLimits::indices) + " indices");
        prim.indices.resize(e.count());
        for (std::size_t i = 0; i < e.count(); ++i) {
            prim.indices[i] = e.index(i);
            if (prim.indices[i] >= n) refuse("indices: a vertex past the end");
        }
    } else {
        if (n % 3 != 0) refuse("POSITION: not a whole number of triangles");
        indexTotal += n;
        if (indexTotal > ModelLimits::indices)
            refuse("more than " + std::to_string(ModelLimits::indices) + " indices");
        prim.indices.resize(n);
        for (std::size_t i = 0; i < n; ++i) prim.indices[i] = static_cast<std::uint32_t>(i);
    }
    out.primitives.push_back(std::move(prim));
}

void readClips(const tinygltf::Model& m, const Skeleton& skeleton, ModelAsset& out) {
    if (m.animations.size() > ModelLimits::clips)
        refuse("more than " + std::to_string(ModelLimits::clips) + " clips");
    std::size_t keys = 0;
    for (const tinygltf::Animation& a : m.animations) {
        ModelClip clip;
        clip.name = a.name;
        for (const tinygltf::AnimationChannel& c : a.channels) {
            if (c.target_node < 0 || static_cast<std::size_t>(c.target_node) >= m.nodes.size())
                refuse("clip '" + a.name + "': a channel for no node");
            const int joint = skeleton.nodeToJoint[static_cast<std::size_t>(c.target_node)];
            ModelChannel ch;
            if (c.target_path == "translation")
                ch.path = ModelChannel::Path::Translation;
            else if (c.target_path == "rotation")
                ch.path = ModelChannel::Path::Rotation;
            else if (c.target_path == "scale")
                ch.path = ModelChannel::Path::Scale;
            else
                continue;            // morph weights: nothing here has morph targets
            if (joint < 0) continue; // a node that is no bone does not move in the drawing
            if (c.sampler < 0 || static_cast<std::size_t>(c.sampler) >= a.samplers.size())
                refuse("clip '" + a.name + "': no such sampler");
            const tinygltf::AnimationSampler& s = a.samplers[static_cast<std::size_t>(c.sampler)];
            if (s.interpolation == "CUBICSPLINE")
                refuse("clip '" + a.name + "': cubic spline keys are not supported");
            const Elements times(m, s.input, "clip '" + a.name + "' key times");
            times.expect(1, 0);
            const int width = ch.path == ModelChannel::Path::Rotation ? 4 : 3;
            const Elements values(m, s.output, "clip '" + a.name + "' key values");
            values.expect(width, times.count());
            keys += times.count();
            if (keys > ModelLimits::keys)
                refuse("more than " + std::to_string(ModelLimits::keys) + " animation keys");
            ch.joint = joint;
            ch.times.resize(times.count());
            ch.values.resize(times.count());
            for (std::size_t i = 0; i < times.count(); ++i) {
                ch.times[i] = times.at(i, 0);
                if (ch.times[i] < 0.0f || (i > 0 && ch.times[i] < ch.times[i - 1]))
                    refuse("clip '" + a.name + "': key times that go back");
                for (int k = 0; k < width; ++k) ch.values[i][k] = values.at(i, k);
                if (ch.path == ModelChannel::Path::Rotation) {
                    const float len = glm::length(ch.values[i]);
                    ch.values[i] = len > 1e-6f ? ch.values[i] / len : glm::vec4(0, 0, 0, 1);
                }
            }
            clip.duration = std::max(clip.duration, ch.times.back());
            clip.channels.push_back(std::move(ch));
        }
        out.clips.push_back(std::move(clip));
    }
}

ModelAsset convert(const tinygltf::Model& m) {
    ModelAsset out;
    const std::vector<int> parent = parents(m);
    const Skeleton skeleton = readSkin(m, parent);
    std::size_t vertexTotal = 0, indexTotal = 0;
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        const tinygltf::Node& node = m.nodes[i];
        if (node.mesh < 0) continue;
        if (static_cast<std::size_t>(node.mesh) >= m.meshes.size())
            refuse("node '" + node.name + "': no such mesh");
        if (node.skin >= 0 && node.skin != 0) refuse("node '" + node.name + "': no such skin");
        const bool skinned = node.skin == 0;
        const Mat4 place = globalMatrix(m, parent, static_cast<int>(i));
        for (const tinygltf::Primitive& p : m.meshes[static_cast<std::size_t>(node.mesh)].primitives)
            readPrimitive(m, p, skinned ? nullptr : &place, skeleton, out, vertexTotal, indexTotal);
    }
    if (out.primitives.empty()) refuse("no mesh to draw");
    // A rigid part in a skinned model would not follow the bones: keep to one kind per file.
    if (!skeleton.joints.empty())
        for (std::size_t i = 0; i < m.nodes.size(); ++i)
            if (m.nodes[i].mesh >= 0 && m.nodes[i].skin != 0)
                refuse("node '" + m.nodes[i].name + "': a mesh without the skin");
    out.joints = skeleton.joints;
    readClips(m, skeleton, out);
    out.boundsMin = Vec3(std::numeric_limits<float>::max());
    out.boundsMax = Vec3(-std::numeric_limits<float>::max());
    for (const ModelPrimitive& p : out.primitives)
        for (const ModelVertex& v : p.vertices) {
            out.boundsMin = glm::min(out.boundsMin, v.position);
            out.boundsMax = glm::max(out.boundsMax, v.position);
        }
    return out;
}

// The JSON chunk of a glTF binary, when its header says where one is; tinygltf refuses the rest.
std::string_view jsonChunk(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 20) return {};
    std::uint32_t length = 0, type = 0;
    std::memcpy(&length, bytes.data() + 12, 4);
    std::memcpy(&type, bytes.data() + 16, 4);
    if (type != 0x4E4F534A || length > bytes.size() - 20) return {};
    return {reinterpret_cast<const char*>(bytes.data() + 20), length};
}

// tinygltf turns the JSON (its "extras" above all) into values recursively: nesting without end
// would overflow the stack before it could refuse anything. Strings are skipped, escapes included.
std::string jsonTooDeep(std::string_view json) {
    int depth = 0;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') {
            for (++i; i < json.size() && json[i] != '"'; ++i)
                if (json[i] == '\\') ++i;
        } else if (c == '[' || c == '{') {
            if (++depth > ModelLimits::jsonNesting)
                return "the JSON nests deeper than " + std::to_string(ModelLimits::jsonNesting) +
                       " levels (at byte " + std::to_string(i) + " of the JSON)";
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return {};
}

} // namespace

std::variant<ModelAsset, std::string> readModel(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > ModelLimits::fileBytes)
        return "larger than " + std::to_string(ModelLimits::fileBytes >> 20) + " MiB";
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "glTF", 4) != 0)
        return std::string("not a glTF binary");
    const std::string_view json = jsonChunk(bytes);
    if (json.size() > ModelLimits::jsonBytes)
        return "the JSON is larger than " + std::to_string(ModelLimits::jsonBytes >> 20) + " MiB";
    if (std::string why = jsonTooDeep(json); !why.empty()) return why;
    tinygltf::TinyGLTF reader;
    reader.SetStoreOriginalJSONForExtrasAndExtensions(false);
    tinygltf::Model m;
    std::string error, warning;
    const bool ok = reader.LoadBinaryFromMemory(&m, &error, &warning, bytes.data(),
                                                static_cast<unsigned int>(bytes.size()));
    if (!ok) {
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        return error.empty() ? std::string("damaged") : error;
    }
    try {
        return convert(m);
    } catch (const Refused& r) {
        return r.why;
    }
}

} // namespace engine
