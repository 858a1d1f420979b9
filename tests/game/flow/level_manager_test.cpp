// Switching scenes: the capture family (capture at the end of the frame, single load, event
// with the picture after the new scene's first frame), the last-scene check, the surviving
// capturer, and the layered family's treatment of the old scene's root objects.
#include <gtest/gtest.h>

#include <memory>

#include "LevelManager.h"
#include "SceneTransitionShower.h"
#include "ScreenCapturer.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "game/flow/flow_world.h"

using flow_test::FlowWorld;
using flow_test::TraceRecorder;

namespace {

/// Records every SceneChangeEvent while it lives.
struct PictureListener {
    explicit PictureListener(engine::Runtime& rt) {
        id = LevelManager::Instance().SceneChangeEvent.subscribe(
            [this, &rt](void* sender, const SceneChangeEventArgs& a) {
                EXPECT_EQ(sender, &LevelManager::Instance());
                frames.push_back(rt.time().frameCount());
                sprites.push_back(a.Sprite);
            });
    }
    ~PictureListener() { LevelManager::Instance().SceneChangeEvent.unsubscribe(id); }
    engine::SubscriptionId id;
    std::vector<std::int64_t> frames;
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
};

/// A game whose first scene "Menu" holds the capturer, with a 64x36 frame drawn headless.
struct CaptureWorld : FlowWorld {
    CaptureWorld() {
        std::string error;
        auto renderer = engine::Renderer::create(rt, {64, 36}, error);
        EXPECT_NE(renderer, nullptr) << error;
        rt.addService(std::move(renderer));
        scene("Menu", std::string("[") + flow_test::kCapturer + "]");
    }
};

TEST(LevelManagerCapture, InTheLastSceneBothFamiliesOnlyLogThatThereIsNoNextScene) {
    using Switch = void (LevelManager::*)();
    for (Switch next : {static_cast<Switch>(&LevelManager::SwitchScene),
                        static_cast<Switch>(&LevelManager::SwitchScene1)}) {
        CaptureWorld w;
        w.scene("Last", R"([{"name": "Main Camera", "transform": {"position": [1, 2, -10]}}])");
        w.buildList({"Menu", "Last"});
        w.start("Menu");
        engine::Scene* last = w.start("Last");
        TraceRecorder trace(w.rt);
        engine::LogCapture log;
        (LevelManager::Instance().*next)();
        w.frames(4);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
        EXPECT_EQ(log.lines()[0].text, "没有下一个场景");
        EXPECT_EQ(w.rt.scenes().activeScene(), last);
        EXPECT_EQ(last->roots().size(), 1u);  // no placeholder, nothing stripped
        EXPECT_EQ(last->roots()[0]->transform.position(), (engine::Vec3{1, 2, -10}));
        EXPECT_TRUE(trace.of("capture").empty());
        EXPECT_TRUE(trace.of("scene").empty());
    }
}

TEST(LevelManagerCapture, RestartCapturesThenReloadsByBuildIndexThenWipesAfterTheFirstFrame) {
    CaptureWorld w;
    w.scene("Level", "[" + flow_test::wipe(1000) + R"(, {"name": "Marker"}])");
    w.buildList({"Menu", "Level"});
    w.start("Menu");
    w.start("Level");
    w.frames(1);
    const auto oldMarker = w.rt.find("Marker")->id();
    TraceRecorder trace(w.rt);
    w.rt.scenes().onSceneActivated = [&](engine::Scene& s) {
        engine::trace::event("scene", {{"name", s.name()}, {"index", s.buildIndex()}});
    };
    PictureListener pictures(w.rt);

    LevelManager::Instance().RestartScene();
    w.frames(1);  // frame N: the screen is captured at its end, the load is asked for
    ASSERT_EQ(trace.of("capture").size(), 1u);
    EXPECT_EQ(trace.of("capture")[0].fields["width"], "64");
    EXPECT_EQ(trace.of("capture")[0].fields["height"], "36");
    EXPECT_EQ(w.rt.find("Marker")->id(), oldMarker);

    w.frames(1);  // frame N+1: the same scene again, by build index; its wipe hides itself
    ASSERT_EQ(trace.of("scene").size(), 1u);
    EXPECT_EQ(trace.of("scene")[0].fields["name"], "Level");
    EXPECT_EQ(trace.of("scene")[0].fields["index"], "1");
    ASSERT_NE(w.rt.find("Marker"), nullptr);
    EXPECT_NE(w.rt.find("Marker")->id(), oldMarker);
    EXPECT_EQ(w.rt.find("Wipe"), nullptr);  // inactive after its first frame
    EXPECT_TRUE(pictures.frames.empty());

    w.frames(1);  // frame N+2: after the 1 ms pause the picture goes to the new wipe
    ASSERT_EQ(pictures.sprites.size(), 1u);
    ASSERT_NE(pictures.sprites[0], nullptr);
    EXPECT_EQ(pictures.sprites[0]->rect(), (engine::PixelRect{0, 0, 64, 36}));
    EXPECT_EQ(pictures.sprites[0]->pivot(), (engine::Vec2{0.5f, 0.5f}));
    EXPECT_NE(w.rt.find("Wipe"), nullptr);
    ASSERT_EQ(trace.of("wipe").size(), 1u);
    EXPECT_EQ(trace.of("wipe")[0].fields["phase"], "start");
}

TEST(LevelManagerCapture, ASceneWithoutAWipeStillLoadsAndABadTargetKeepsTheCurrentScene) {
    CaptureWorld w;
    w.buildList({"Menu", "Plain"});
    w.start("Menu");
    PictureListener pictures(w.rt);
    LevelManager::Instance().SceneChangeEvent.unsubscribe(pictures.id);  // no handler at all
    LevelManager::Instance().SwitchScene(1);
    w.frames(4);
    EXPECT_EQ(w.active(), "Plain");

    PictureListener listening(w.rt);
    engine::LogCapture log;
    LevelManager::Instance().SwitchScene("Nowhere");
    w.frames(4);
    EXPECT_EQ(w.active(), "Plain");
    EXPECT_TRUE(log.contains("Nowhere", engine::LogLevel::Error));
    EXPECT_TRUE(listening.sprites.empty());
}

TEST(LevelManagerCapture, OverlappingSwitchesAreNotRefused) {
    CaptureWorld w;
    w.buildList({"Menu", "Next"});
    w.start("Menu");
    TraceRecorder trace(w.rt);
    PictureListener pictures(w.rt);
    LevelManager::Instance().SwitchScene();
    LevelManager::Instance().SwitchScene("Next");
    w.frames(4);
    EXPECT_EQ(trace.of("capture").size(), 2u);
    EXPECT_EQ(pictures.sprites.size(), 2u);
    EXPECT_EQ(w.active(), "Next");
}

TEST(ScreenCapturerInstance, ASecondCapturerDestroysItsOwnObjectAndTheFirstStays) {
    FlowWorld w;
    w.scene("Menu", std::string("[") + flow_test::kCapturer + "]");
    w.scene("Later", std::string("[") + flow_test::kCapturer + "]");
    w.buildList({"Menu", "Later"});
    w.start("Menu");
    ScreenCapturer* first = ScreenCapturer::Instance();
    ASSERT_NE(first, nullptr);
    const auto firstId = first->gameObject().id();
    w.start("Later");
    w.frames(1);
    EXPECT_EQ(ScreenCapturer::Instance(), first);
    EXPECT_EQ(first->gameObject().scene(), &w.rt.scenes().persistentScene());
    int capturers = 0;
    w.rt.visitObjects([&](engine::GameObject& o) {
        if (o.getComponent<ScreenCapturer>()) {
            ++capturers;
            EXPECT_EQ(o.id(), firstId);
        }
        return true;
    });
    EXPECT_EQ(capturers, 1);
}

// ---- the layered family -------------------------------------------------------------------

constexpr int kPlayerLayer = 9;
constexpr std::uint32_t kPlayerBit = 1u << kPlayerLayer;

/// A game with a layer table naming layer 9 "Player", and an old scene laid out as a level.
struct LayeredWorld : FlowWorld {
    LayeredWorld(std::uint32_t cullingMask, bool withWipe) {
        engine::PhysicsSettings settings;
        settings.layerNames[kPlayerLayer] = "Player";
        rt.addService(std::make_unique<engine::PhysicsWorld>(rt, settings));
        scene("Old", "[" + (withWipe ? flow_test::wipe(1000) + "," : std::string()) + R"j(
            {"name": "Global Light 2D", "transform": {"position": [1, 2, 3]}},
            {"name": "GameController"},
            {"name": "EventSystem"},
            {"name": "GameController (1)"},
            {"name": "Holder", "children": [{"name": "EventSystem"}]},
            {"name": "Main Camera", "layer": 2, "transform": {"position": [0, 0, -10]},
             "components": [{"type": "Camera", "depth": -1, "cullingMask": )j" +
                         std::to_string(cullingMask) + R"(}]},
            {"name": "Player Camera"},
            {"name": "PlayerAndFloater", "layer": 3, "transform": {"position": [5, 6]},
             "children": [{"name": "Player", "layer": 9}, {"name": "GoldKeyFloater", "layer": 3}]}])");
        buildList({"Old", "New"});
        old = start("Old");
        frames(1);
    }
    engine::Scene* old = nullptr;
};

TEST(LevelManagerLayered, PreworkShiftsEveryRootStripsExactNamesAndMovesCamerasAndPlayerToLayer8) {
    for (std::uint32_t mask :
         {engine::Camera::kAllLayers, engine::Camera::kAllLayers & ~kPlayerBit}) {
        LayeredWorld w(mask, false);  // no wipe of its own: the camera stays where it was put
        SceneChangeEventArgs1 got;
        int raised = 0;
        auto id = LevelManager::Instance().SceneChangeEvent1.subscribe(
            [&](void*, const SceneChangeEventArgs1& a) {
                got = a;
                ++raised;
            });
        LevelManager::Instance().SwitchScene1("New");
        LevelManager::Instance().SceneChangeEvent1.unsubscribe(id);

        engine::Scene& old = *w.old;
        for (const char* gone : {"Global Light 2D", "GameController", "EventSystem"})
            EXPECT_EQ(old.findRoot(gone), nullptr) << gone;
        ASSERT_NE(old.findRoot("GameController (1)"), nullptr);
        ASSERT_NE(old.findRoot("Holder")->findChild("EventSystem"), nullptr);
        EXPECT_EQ(old.findRoot("Holder")->transform.position(), (engine::Vec3{1000, 1000, 0}));

        engine::GameObject* cam = old.findRoot("Main Camera");
        EXPECT_EQ(cam->transform.position(), (engine::Vec3{1000, 1000, -10}));
        EXPECT_EQ(cam->layer(), 8);
        auto* camera = cam->getComponent<engine::Camera>();
        EXPECT_EQ(camera->cullingMask, mask ^ kPlayerBit);
        EXPECT_EQ(camera->depth, 10);
        EXPECT_EQ(old.findRoot("Player Camera")->layer(), 8);
        engine::GameObject* floater = old.findRoot("PlayerAndFloater");
        EXPECT_EQ(floater->transform.position(), (engine::Vec3{1005, 1006, 0}));
        EXPECT_EQ(floater->layer(), 3);
        EXPECT_EQ(floater->findChild("Player")->layer(), 8);
        EXPECT_EQ(floater->findChild("GoldKeyFloater")->layer(), 3);
        // The placeholder for the old camera is a root of the old scene and moved as well.
        EXPECT_EQ(old.roots().back()->transform.position(), (engine::Vec3{1000, 1000, 0}));

        EXPECT_EQ(raised, 1);
        EXPECT_EQ(got.Camera, camera);
        EXPECT_EQ(got.OldScene, w.old);
        // The added scene comes on the next frame, beside the old one.
        EXPECT_EQ(w.rt.scenes().loaded().size(), 1u);
        w.frames(1);
        ASSERT_EQ(w.rt.scenes().loaded().size(), 2u);
        EXPECT_EQ(w.rt.scenes().loaded().back()->name(), "New");
        EXPECT_EQ(w.active(), "Old");
    }
}

TEST(LevelManagerLayered, TheOldScenesWipeUnloadsItWhenDoneAndRestartAddsASecondCopy) {
    LayeredWorld w(engine::Camera::kAllLayers, true);
    w.scene("Old");  // the copy that a restart adds is plain
    engine::Camera* camera = w.rt.find("Main Camera")->getComponent<engine::Camera>();
    LevelManager::Instance().RestartScene1();
    // The old scene's wipe took the event and made its first step at once.
    EXPECT_FLOAT_EQ(camera->viewport.w, 0.99f);
    w.frames(1);
    ASSERT_EQ(w.rt.scenes().loaded().size(), 2u);
    EXPECT_EQ(w.rt.scenes().loaded().back()->name(), "Old");
    w.frames(400);
    ASSERT_EQ(w.rt.scenes().loaded().size(), 1u);
    EXPECT_EQ(w.rt.find("Main Camera"), nullptr);  // it went with the old scene
}

}  // namespace
