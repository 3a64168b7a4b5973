#pragma once
// Scene: the root objects of one loaded scene file, or of the persistent root that holds the
// objects kept across scene loads. The world owns scenes; a scene owns its root objects.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class World;

class Scene {
public:
    Scene(World& world, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    int id() const { return id_; }
    // A running scene takes part in the frame loop; a scene under construction does not.
    bool running() const { return running_; }

    SceneObject& createRoot(std::string name);
    std::size_t rootCount() const { return roots_.size(); }
    SceneObject& root(std::size_t index) const { return *roots_.at(index); }
    // The object at a path from the scene root ("Canvas/LevelPanel/Button3"), or none.
    SceneObject* findPath(std::string_view path) const;

private:
    friend class SceneObject;
    friend class World;
    World* world_;
    std::string name_;
    int buildIndex_;
    int id_;
    bool running_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

} // namespace engine
