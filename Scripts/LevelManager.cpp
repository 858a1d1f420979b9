#include "LevelManager.h"

#include <array>
#include <string_view>
#include <vector>

#include "Audio/SoundManager.h"
#include "ScreenCapturer.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace {

// The root objects of a level that must exist once: the old scene's copies go at once.
constexpr std::array<std::string_view, 3> kStrippedRoots = {"Global Light 2D", "GameController",
                                                            "EventSystem"};

engine::Runtime* runtimeOrError(const char* what) {
    engine::Runtime* rt = engine::Runtime::current();
    if (!rt) engine::log::error(std::string("LevelManager: ") + what + " without a running game");
    return rt;
}

ScreenCapturer* capturerOrError() {
    ScreenCapturer* c = ScreenCapturer::Instance();
    if (!c)
        engine::log::error(
            "LevelManager: no ScreenCapturer in the game, so the scene cannot be switched; the "
            "first scene must hold one");
    return c;
}

}  // namespace

LevelManager& LevelManager::Instance() {
    static LevelManager* instance = new LevelManager();  // lives until the process ends
    return *instance;
}

bool LevelManager::hasNextScene(engine::Runtime& rt) const {
    engine::Scene* active = rt.scenes().activeScene();
    const int index = active ? active->buildIndex() : -1;
    return index + 1 < rt.scenes().sceneCountInBuildList();
}

// ---- the capture family -----------------------------------------------------------------

void LevelManager::capture(const Target& target) {
    ScreenCapturer* c = capturerOrError();
    if (!c) return;
    if (std::holds_alternative<std::string>(target))
        c->Do(std::get<std::string>(target));
    else if (std::holds_alternative<int>(target))
        c->Do(std::get<int>(target));
    else
        c->Do();
}

void LevelManager::ProvideSurvivors(engine::Runtime& rt) {
    // Each becomes its kind's Instance when created, and survives every load from then on.
    if (!ScreenCapturer::Instance())
        rt.createObject("ScreenCapturer")->addComponent<ScreenCapturer>();
    if (!SoundManager::Instance()) {
        engine::Prefab prefab;
        std::string error;
        if (!engine::SceneLoader::loadPrefabDefinition(rt, kSoundManagerPrefab, prefab.definition,
                                                       error)) {
            engine::log::error("the game's sound manager cannot be made: " + error);
            return;
        }
        prefab.file = kSoundManagerPrefab;
        rt.instantiate(prefab);
    }
}

void LevelManager::SwitchScene() {
    engine::Runtime* rt = runtimeOrError("a scene switch");
    if (!rt) return;
    if (!hasNextScene(*rt)) {
        engine::log::error(kNoNextScene);
        return;
    }
    capture(rt->scenes().activeScene()->buildIndex() + 1);
}

void LevelManager::SwitchScene(const std::string& sceneName) {
    capture(sceneName);
}

void LevelManager::SwitchScene(int buildIndex) {
    capture(buildIndex);
}

void LevelManager::RestartScene() {
    engine::Runtime* rt = runtimeOrError("a restart");
    if (!rt) return;
    engine::Scene* active = rt->scenes().activeScene();
    if (!active) {
        engine::log::error("LevelManager: there is no active scene to restart");
        return;
    }
    capture(active->buildIndex());
}

void LevelManager::AfterScreenCapture(std::shared_ptr<engine::Texture> texture) {
    afterCapture(std::move(texture), Next{});
}

void LevelManager::AfterScreenCapture(std::shared_ptr<engine::Texture> texture,
                                      const std::string& sceneName) {
    afterCapture(std::move(texture), sceneName);
}

void LevelManager::AfterScreenCapture(std::shared_ptr<engine::Texture> texture, int buildIndex) {
    afterCapture(std::move(texture), buildIndex);
}

void LevelManager::afterCapture(std::shared_ptr<engine::Texture> texture, Target target) {
    engine::Runtime* rt = runtimeOrError("a scene load");
    if (!rt) return;
    // The routine belongs to no scene object: the load it starts removes every scene object.
    rt->tasks().start(nullptr, loadThenShow(*rt, std::move(texture), std::move(target)));
}

engine::Task LevelManager::loadThenShow(engine::Runtime& rt,
                                        std::shared_ptr<engine::Texture> texture, Target target) {
    // Counted down however the routine ends (also when it is stopped with its frame).
    struct Switching {
        int& count;
        explicit Switching(int& c) : count(c) { ++count; }
        ~Switching() { --count; }
    } switching(switching_);
    std::shared_ptr<engine::SceneOperation> op;
    if (std::holds_alternative<std::string>(target)) {
        op = rt.scenes().load(std::get<std::string>(target));
    } else {
        int index = 0;
        if (std::holds_alternative<int>(target)) {
            index = std::get<int>(target);
        } else {
            // The next scene is read when the load starts, without a range check.
            engine::Scene* active = rt.scenes().activeScene();
            index = (active ? active->buildIndex() : -1) + 1;
        }
        op = rt.scenes().load(index);
    }
    co_await engine::WaitUntil{op->done};
    // A failed load was reported by the scene manager; the current scene stays, no wipe.
    if (op->failed) co_return;
    // Resumes on a later frame, after the new scene's first-frame step has set up its wipe.
    co_await engine::DelayMs{1};
    PlayTransitionAnim(std::move(texture));
}

void LevelManager::PlayTransitionAnim(std::shared_ptr<engine::Texture> texture) {
    if (!SceneChangeEvent.hasHandlers()) return;
    if (!texture) {
        engine::log::error("LevelManager: no captured picture to show");
        return;
    }
    SceneChangeEventArgs args;
    const engine::PixelRect whole{0, 0, texture->width(), texture->height()};
    args.Sprite = engine::Sprite::fromTexture(std::move(texture), whole,
                                              engine::Sprite::kDefaultPixelsPerUnit, {0.5f, 0.5f});
    SceneChangeEvent.raise(this, args);
}

void LevelManager::Exit() {
    if (engine::Runtime* rt = runtimeOrError("quitting")) rt->application().quit();
}

// ---- the layered family -----------------------------------------------------------------

void LevelManager::SwitchScene1() {
    engine::Runtime* rt = runtimeOrError("a scene switch");
    if (!rt) return;
    if (!hasNextScene(*rt)) {
        engine::log::error(kNoNextScene);
        return;
    }
    layeredSwitch(Next{});
}

void LevelManager::SwitchScene1(const std::string& sceneName) {
    layeredSwitch(sceneName);
}

void LevelManager::SwitchScene1(int buildIndex) {
    layeredSwitch(buildIndex);
}

void LevelManager::RestartScene1() {
    engine::Runtime* rt = runtimeOrError("a restart");
    if (!rt) return;
    engine::Scene* active = rt->scenes().activeScene();
    if (!active) {
        engine::log::error("LevelManager: there is no active scene to restart");
        return;
    }
    layeredSwitch(active->buildIndex());
}

void LevelManager::layeredSwitch(const Target& target) {
    engine::Runtime* rt = runtimeOrError("a scene switch");
    if (!rt) return;
    engine::Scene* old = rt->scenes().activeScene();
    if (!old) {
        engine::log::error("LevelManager: there is no active scene to switch from");
        return;
    }
    // Resolved before the old scene is touched: the placeholder below joins its roots.
    int nextIndex = old->buildIndex() + 1;

    // The placeholder stands for the old camera until the prework finds "Main Camera"; it is a
    // root of the old scene and goes with it.
    engine::GameObject* oldCamera = rt->createObject("Old Camera Placeholder");
    SwitchPrework(oldCamera);

    if (std::holds_alternative<std::string>(target))
        rt->scenes().load(std::get<std::string>(target), engine::LoadMode::Additive);
    else
        rt->scenes().load(std::holds_alternative<int>(target) ? std::get<int>(target) : nextIndex,
                          engine::LoadMode::Additive);

    // The added scene exists only from the next frame on, so the handlers reached are the old
    // scene's own: its wipe plays the camera wipe and unloads its scene.
    engine::Camera* camera = oldCamera ? oldCamera->getComponent<engine::Camera>() : nullptr;
    if (!camera)
        engine::log::warning(
            "LevelManager: the old scene has no root object \"Main Camera\" "
            "with a camera; its wipe runs without one");
    PlayTransitionAnim1(camera, old);
}

void LevelManager::SwitchPrework(engine::GameObject*& oldCamera) {
    engine::Runtime* rt = engine::Runtime::current();
    engine::Scene* scene = rt ? rt->scenes().activeScene() : nullptr;
    if (!scene) return;

    // A copy of the list: destroying a root at once takes it out of the scene's own list.
    std::vector<engine::GameObject*> roots;
    roots.reserve(scene->roots().size());
    for (const auto& r : scene->roots()) roots.push_back(r.get());

    for (engine::GameObject* root : roots) {
        if (root->destroyed()) continue;
        const engine::Vec3 p = root->transform.position();
        root->transform.setPosition({p.x + kLayeredShift, p.y + kLayeredShift, p.z});

        const std::string& name = root->name;
        bool stripped = false;
        for (std::string_view n : kStrippedRoots) stripped |= name == n;
        if (stripped) {
            root->setActive(false);
            rt->destroyNow(root);
        } else if (name == "Main Camera") {
            root->setLayer(kOldSceneLayer);
            oldCamera = root;
            if (auto* camera = root->getComponent<engine::Camera>()) {
                const auto* physics = rt->service<engine::PhysicsWorld>();
                const int playerLayer = physics ? physics->layerNamed("Player") : -1;
                if (playerLayer >= 0)
                    camera->cullingMask ^= 1u << playerLayer;
                else
                    engine::log::error(
                        "LevelManager: the layer table has no layer named \"Player\"; the old "
                        "camera's culling mask stays as it was");
                camera->depth = kOldCameraDepth;
            }
        } else if (name == "Player Camera") {
            root->setLayer(kOldSceneLayer);
        } else if (name == "PlayerAndFloater") {
            if (engine::GameObject* player = root->findChild("Player"))
                player->setLayer(kOldSceneLayer);
        }
    }
}

void LevelManager::PlayTransitionAnim1(engine::Camera* camera, engine::Scene* oldScene) {
    if (!SceneChangeEvent1.hasHandlers()) return;
    SceneChangeEventArgs1 args;
    args.Camera = camera;
    args.OldScene = oldScene;
    SceneChangeEvent1.raise(this, args);
}
