// Scenes, the build list and the scene manager. A scene is a list of root objects built from
// a JSON file (see scene_loader.h). Loads complete at the start of a later frame, so the frame
// that asked for a load finishes in the old scene.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Runtime;

class Scene {
  public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene's name ("Level1").
    const std::string& name() const { return name_; }
    /// Index in the build list; -1 for scenes that are not in it.
    int buildIndex() const { return buildIndex_; }
    /// The root objects in order.
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    /// The first root object with that name, or null.
    GameObject* findRoot(std::string_view name) const;
    /// Tells this load of a scene apart from every other in the runtime (a reload gets a new one).
    std::uint64_t serial() const { return serial_; }

  private:
    friend class Runtime;
    friend class GameObject;
    friend class SceneManager;
    friend class SceneLoader;
    std::string name_;
    int buildIndex_;
    bool loaded_ = true;
    std::uint64_t serial_ = 0;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

enum class LoadMode { Single, Additive };

/// The progress of a scene load or unload; `done` turns true on the frame it completes.
struct SceneOperation {
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    bool failed = false;
    std::string sceneName;
};

class SceneManager {
  public:
    explicit SceneManager(Runtime& runtime) : runtime_(runtime) {}

    /// Reads the build list (JSON: {"format":1,"scenes":["LogoScene", ...]}); false on error.
    bool loadBuildList(const std::string& contentPath, std::string& error);
    /// Replaces the build list (tests).
    void setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    /// The scene names of the build list.
    const std::vector<std::string>& buildList() const { return buildList_; }
    /// Number of scenes in the build list.
    int sceneCountInBuildList() const { return static_cast<int>(buildList_.size()); }
    /// Build index of a scene name, or -1.
    int buildIndexOf(std::string_view name) const;
    /// Content path of a scene's file ("scenes/NAME.json").
    static std::string scenePath(std::string_view name);

    /// Asks for a scene by name; it loads at the start of the next frame. An unknown name logs
    /// an error, leaves the current scene in place and returns a failed operation.
    std::shared_ptr<SceneOperation> load(std::string_view name, LoadMode mode = LoadMode::Single);
    /// Asks for a scene by build index.
    std::shared_ptr<SceneOperation> load(int buildIndex, LoadMode mode = LoadMode::Single);
    /// Asks for a loaded scene to be unloaded at the start of the next frame.
    std::shared_ptr<SceneOperation> unload(Scene* scene);
    /// Loads a scene at once, outside any frame (start-up and tests); null on failure.
    Scene* loadNow(std::string_view name, LoadMode mode = LoadMode::Single);

    /// The active scene (the last loaded in single mode), or null.
    Scene* activeScene() const { return active_; }
    /// Every loaded scene, in load order (the survivors' scene first).
    const std::vector<std::unique_ptr<Scene>>& loaded() const { return scenes_; }
    /// The scene that holds the objects that survive scene loads.
    Scene& persistentScene();
    /// Runs the requested loads and unloads (first phase of a frame).
    void processPending();
    /// The loaded scene with that serial, or null once it is unloaded.
    Scene* loadedWithSerial(std::uint64_t serial) const;
    /// Called with each scene as it becomes active.
    std::function<void(Scene&)> onSceneActivated;

  private:
    struct Request {
        enum Kind { Load, Unload } kind;
        std::string name;
        LoadMode mode;
        Scene* target;
        std::shared_ptr<SceneOperation> op;
    };
    Scene* perform(const Request& r);
    void unloadScene(Scene* s);

    Runtime& runtime_;
    std::vector<std::string> buildList_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<Request> pending_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    std::uint64_t lastSerial_ = 0;
};

}  // namespace engine
