// Every change of scene goes through the level manager. The capture family (SwitchScene,
// RestartScene) has the screen captured at the end of the frame, loads the target in place of
// every loaded scene and then hands the captured picture to the new scene's wipe through
// SceneChangeEvent. The layered family (SwitchScene1, RestartScene1) keeps the old scene loaded,
// shifted out of the way and stripped of the objects that must exist once, adds the target
// beside it and hands the old scene's main camera to the old scene's own wipe through
// SceneChangeEvent1; the game itself only uses the capture family.
//
// A plain object created on first use and never destroyed; its handler lists outlive every
// scene, so subscribers remove themselves when they are destroyed.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "engine/core/event.h"
#include "engine/core/task.h"

namespace engine {
class Camera;
class GameObject;
class Runtime;
class Scene;
class Sprite;
class Texture;
}  // namespace engine

/// Handed to the new scene's wipe once a capture-family switch has loaded the target.
struct SceneChangeEventArgs {
    /// The captured screen, as a sprite over the whole captured texture.
    std::shared_ptr<engine::Sprite> Sprite;
};

/// Handed to the old scene's wipe by a layered switch.
struct SceneChangeEventArgs1 {
    /// The camera of the old scene's root object "Main Camera" (null when it has none).
    engine::Camera* Camera = nullptr;
    /// The old scene, still loaded; the wipe unloads it when done.
    engine::Scene* OldScene = nullptr;
};

class LevelManager {
  public:
    /// The one level manager, created on first use.
    static LevelManager& Instance();

    /// The prefab of the surviving sound manager, made for a run that starts past the scene
    /// that holds it.
    static constexpr const char* kSoundManagerPrefab = "prefabs/sound_manager.json";

    /// Makes the surviving objects of the scene flow that a scene started on its own lacks
    /// (the screen capturer and the sound manager live in the game's first scene): a run may
    /// start at any scene of the build list. Call after the first scene has loaded.
    void ProvideSurvivors(engine::Runtime& runtime);

    /// Raised with the captured picture after a capture-family switch (sender: the manager).
    engine::Event<SceneChangeEventArgs> SceneChangeEvent;
    /// Raised with the old camera and scene by a layered switch (sender: the manager).
    engine::Event<SceneChangeEventArgs1> SceneChangeEvent1;

    // ---- the capture family -------------------------------------------------------------
    /// The next scene of the build list; in the last one only an error is logged.
    void SwitchScene();
    /// The named scene.
    void SwitchScene(const std::string& sceneName);
    /// The scene at that build index (not checked here; a bad index fails at the load).
    void SwitchScene(int buildIndex);
    /// The active scene again, by its build index.
    void RestartScene();
    /// Loads the scene after the active one (no range check), then raises SceneChangeEvent.
    void AfterScreenCapture(std::shared_ptr<engine::Texture> texture);
    /// Loads the named scene, then raises SceneChangeEvent.
    void AfterScreenCapture(std::shared_ptr<engine::Texture> texture, const std::string& sceneName);
    /// Loads the scene at that build index, then raises SceneChangeEvent.
    void AfterScreenCapture(std::shared_ptr<engine::Texture> texture, int buildIndex);
    /// Raises SceneChangeEvent with a sprite over the whole texture; nothing without handlers.
    void PlayTransitionAnim(std::shared_ptr<engine::Texture> texture);
    /// Asks the platform to quit the application.
    void Exit();
    /// True from a capture-family load's start until its picture is handed to the new scene's
    /// wipe (or the load failed): the new scene is not to be trusted on screen yet.
    bool IsSwitching() const { return switching_ > 0; }

    // ---- the layered family -------------------------------------------------------------
    /// The next scene of the build list, added beside the old one; in the last scene only an
    /// error is logged.
    void SwitchScene1();
    /// The named scene, added beside the old one.
    void SwitchScene1(const std::string& sceneName);
    /// The scene at that build index, added beside the old one.
    void SwitchScene1(int buildIndex);
    /// A second copy of the active scene, added beside it.
    void RestartScene1();
    /// Raises SceneChangeEvent1; nothing without handlers.
    void PlayTransitionAnim1(engine::Camera* camera, engine::Scene* oldScene);

    /// The message logged when there is no scene after the active one.
    static constexpr const char* kNoNextScene = "没有下一个场景";
    /// How far a layered switch moves the old scene's root objects, on x and on y.
    static constexpr float kLayeredShift = 1000;
    /// The layer the old scene's cameras and player move to in a layered switch.
    static constexpr int kOldSceneLayer = 8;
    /// The drawing order of the old main camera, above the new scene's cameras.
    static constexpr float kOldCameraDepth = 10;

  private:
    LevelManager() = default;
    int switching_ = 0;
    // A scene to load: the next one (read when the load starts), a name or a build index.
    struct Next {};
    using Target = std::variant<Next, std::string, int>;

    bool hasNextScene(engine::Runtime& rt) const;
    void capture(const Target& target);
    void afterCapture(std::shared_ptr<engine::Texture> texture, Target target);
    engine::Task loadThenShow(engine::Runtime& rt, std::shared_ptr<engine::Texture> texture,
                              Target target);
    void layeredSwitch(const Target& target);
    void SwitchPrework(engine::GameObject*& oldCamera);
};
