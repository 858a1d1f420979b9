#include "SceneTransitionShower.h"

#include <algorithm>

#include "LevelManager.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/trace.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"

static engine::Registration<SceneTransitionShower> sceneTransitionShowerRegistration(
    "SceneTransitionShower", "The wipe that clears the old scene's picture after a scene switch",
    [](auto& t) {
        t.field("canvas", &SceneTransitionShower::canvas,
                "the overlay canvas; its width is the wipe's span");
        t.field("rectMask2D", &SceneTransitionShower::rectMask2D,
                "the mask that clips the old picture (its right inset moves)");
        t.field("effect", &SceneTransitionShower::effect, "the visible edge of the wipe");
        t.field("lastSceneImage", &SceneTransitionShower::lastSceneImage,
                "the image that shows the captured picture");
        t.field("AnimInterval", &SceneTransitionShower::AnimInterval,
                "seconds of scaled time between two steps");
        t.field("AnimDeltaX", &SceneTransitionShower::AnimDeltaX,
                "canvas units the cut moves per step");
    });

void SceneTransitionShower::onCreated() {
    LevelManager& m = LevelManager::Instance();
    sceneChange_ = m.SceneChangeEvent.subscribe(
        [this](void* sender, const SceneChangeEventArgs& a) { OnSceneChange(sender, a); });
    sceneChange1_ = m.SceneChangeEvent1.subscribe(
        [this](void* sender, const SceneChangeEventArgs1& a) { OnSceneChange1(sender, a); });
}

void SceneTransitionShower::onDestroyed() {
    LevelManager& m = LevelManager::Instance();
    m.SceneChangeEvent.unsubscribe(sceneChange_);
    m.SceneChangeEvent1.unsubscribe(sceneChange1_);
}

void SceneTransitionShower::onFirstFrame() {
    if (canvas) width = canvas->rectTransform().rect().width;
    gameObject().setActive(false);
}

void SceneTransitionShower::OnSceneChange(void*, const SceneChangeEventArgs& args) {
    Play(args.Sprite);
}

void SceneTransitionShower::OnSceneChange1(void*, const SceneChangeEventArgs1& args) {
    Play1(args.Camera, args.OldScene);
}

bool SceneTransitionShower::ready() {
    if (!rectMask2D || !effect) {
        engine::log::error("SceneTransitionShower on \"" + gameObject().path() +
                           "\": rectMask2D and effect must be set; no wipe is shown");
        return false;
    }
    if (!(AnimDeltaX > 0)) {
        // A cut that does not move would never uncover the new scene.
        engine::log::error("SceneTransitionShower on \"" + gameObject().path() +
                           "\": AnimDeltaX must be above 0; no wipe is shown");
        return false;
    }
    return true;
}

void SceneTransitionShower::Play(std::shared_ptr<engine::Sprite> sprite) {
    gameObject().setActive(true);
    if (lastSceneImage) lastSceneImage->sprite = std::move(sprite);
    if (!ready()) {
        finish(true);
        return;
    }
    // Two switches in flight both hand their picture to the one new scene: a second wipe over
    // the first would step the same mask twice and outlive it as a stray task.
    if (pictureWipe_) stopTask(pictureWipe_);
    pictureWipe_ = 0;
    coveredUpTo_ = 1;
    const engine::TaskId id = startTask(Anim());
    // A wipe that ended in its first step has already cleared the overlay.
    if (gameObject().activeSelf()) pictureWipe_ = id;
}

void SceneTransitionShower::Play1(engine::Camera* camera, engine::Scene* oldScene) {
    gameObject().setActive(true);
    if (!ready()) {
        finish(false);
        unloadIfLoaded(oldScene);
        return;
    }
    startTask(Anim1(camera, oldScene));
}

void SceneTransitionShower::finish(bool releasePicture) {
    // The captured picture is the size of the screen: it goes as soon as it is wiped away.
    if (releasePicture && lastSceneImage) lastSceneImage->sprite.reset();
    coveredUpTo_ = 0;
    pictureWipe_ = 0;  // hiding the overlay below ends every wipe task
    engine::trace::event("wipe", {{"phase", "end"}});
    gameObject().setActive(false);
}

engine::Task SceneTransitionShower::Anim() {
    const float endX = -width;
    engine::Insets insets = rectMask2D->insets;
    float nowX = width;
    engine::trace::event("wipe", {{"phase", "start"}});
    for (;;) {
        if (nowX < endX) {
            finish(true);  // deactivating the object ends this task after the step
            co_return;
        }
        nowX -= AnimDeltaX;
        effect->anchoredPosition = {nowX, 0};
        insets.right = width - (nowX + width * 0.5f);
        rectMask2D->insets = insets;
        // The picture is clipped at nowX + width / 2 from the screen's left edge.
        if (width > 0) coveredUpTo_ = std::clamp((nowX + width * 0.5f) / width, 0.0f, 1.0f);
        co_await engine::WaitSeconds{AnimInterval};
    }
}

void SceneTransitionShower::unloadIfLoaded(engine::Scene* scene) {
    // Compared by address only: a scene that went some other way must not be touched.
    for (const auto& s : runtime().scenes().loaded())
        if (s.get() == scene) {
            runtime().scenes().unload(scene);
            return;
        }
}

engine::Task SceneTransitionShower::Anim1(engine::Camera* camera, engine::Scene* oldScene) {
    // The camera is followed by its object's id, so a camera destroyed meanwhile is noticed.
    const std::uint64_t cameraObject = camera ? camera->gameObject().id() : 0;
    const float endX = -width;
    engine::Insets insets = rectMask2D->insets;
    float nowX = width;
    engine::trace::event("wipe", {{"phase", "start"}});
    for (;;) {
        if (nowX < endX) {
            finish(false);
            // The overlay and the camera belong to the old scene, which goes now.
            unloadIfLoaded(oldScene);
            co_return;
        }
        nowX -= AnimDeltaX;
        if (camera && !runtime().objectById(cameraObject)) camera = nullptr;
        if (camera && width > 0) {
            camera->viewport = {0, 0, (nowX + width) * 0.5f / width, 1};
            engine::Transform& t = camera->transform();
            const engine::Vec3 p = t.position();
            t.setPosition({((nowX + width) * -0.5f + 1) * 10, p.y, 0});
        }
        effect->anchoredPosition = {nowX, 0};
        insets.right = width - (nowX + width * 0.5f);
        rectMask2D->insets = insets;
        co_await engine::WaitSeconds{AnimInterval};
    }
}
