// The wipe between two scenes: a full-screen overlay that clips the old scene's picture away
// from right to left, an edge effect riding on the cut. After a capture-family switch the new
// scene's overlay shows the captured picture; after a layered switch the old scene's overlay
// shrinks the old camera's viewport instead and unloads the old scene at the end.
//
// The overlay is one object tree (canvas, mask, picture, edge) under this component's object,
// active when the scene loads so that the component subscribes; it hides itself on its first
// frame and shows itself only while a wipe runs.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace engine {
class Camera;
class Canvas;
class Image;
class Mask;
class RectTransform;
class Scene;
class Sprite;
}  // namespace engine

struct SceneChangeEventArgs;
struct SceneChangeEventArgs1;

class SceneTransitionShower : public engine::Component {
  public:
    /// The overlay canvas; its rectangle's width is the wipe's span.
    engine::Canvas* canvas = nullptr;
    /// Clips the old picture; only its right inset moves.
    engine::Mask* rectMask2D = nullptr;
    /// The visible edge of the wipe, moved with the cut.
    engine::RectTransform* effect = nullptr;
    /// Shows the captured picture of the old scene, inside the mask.
    engine::Image* lastSceneImage = nullptr;
    /// Seconds of scaled time between two steps.
    float AnimInterval = 0.02f;
    /// Canvas units the cut moves per step.
    float AnimDeltaX = 20;
    /// Width of the canvas rectangle, measured on the first frame.
    float width = 0;

    /// Shows the overlay with the picture and starts the picture wipe (its first step now); a
    /// picture wipe still running stops, the new picture takes its place.
    void Play(std::shared_ptr<engine::Sprite> sprite);
    /// Shows the overlay and starts the camera wipe of a layered switch (its first step now).
    void Play1(engine::Camera* camera, engine::Scene* oldScene);
    /// How far across the screen, as a fraction of its width from the left, the old scene's
    /// picture still lies over the new scene; 0 when no picture wipe runs.
    float CoveredUpTo() const { return coveredUpTo_; }
    /// Handler of the level manager's SceneChangeEvent.
    void OnSceneChange(void* sender, const SceneChangeEventArgs& args);
    /// Handler of the level manager's SceneChangeEvent1.
    void OnSceneChange1(void* sender, const SceneChangeEventArgs1& args);

    void onCreated() override;
    void onFirstFrame() override;
    void onDestroyed() override;

  private:
    bool ready();
    engine::Task Anim();
    engine::Task Anim1(engine::Camera* camera, engine::Scene* oldScene);
    void finish(bool releasePicture);
    void unloadIfLoaded(engine::Scene* scene);

    float coveredUpTo_ = 0;
    engine::TaskId pictureWipe_ = 0;  // the running picture wipe, 0 when none runs
    engine::SubscriptionId sceneChange_ = 0;
    engine::SubscriptionId sceneChange1_ = 0;
};
