// The wipe: hidden after its first frame, the picture wipe's steps and insets, the pause, the
// picture released at the end, and the camera wipe of a layered switch.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SceneTransitionShower.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/flow_world.h"

using flow_test::FlowWorld;

namespace {

/// A scene holding only a wipe 1000 canvas units wide, after its first frame.
struct WipeWorld : FlowWorld {
    WipeWorld() {
        scene("Scene", "[" + flow_test::wipe(1000) +
                           R"(, {"name": "Cam", "transform": {"position": [3, 4, -10]},
                                 "components": [{"type": "Camera"}]}])");
        buildList({"Scene"});
        start("Scene");
        overlay = rt.find("Wipe");
        shower = overlay->getComponent<SceneTransitionShower>();
        frames(1);
    }
    /// Runs frames until the overlay hides, recording every new cut position and right inset.
    void runToEnd(std::vector<float>& xs, std::vector<float>& insets) {
        auto record = [&] {
            const float x = shower->effect->anchoredPosition.x;
            if (xs.empty() || xs.back() != x) {
                xs.push_back(x);
                insets.push_back(shower->rectMask2D->insets.right);
            }
        };
        record();
        for (int i = 0; i < 1000 && overlay->activeSelf(); ++i) {
            frames(1);
            if (overlay->activeSelf()) record();
        }
    }
    engine::GameObject* overlay = nullptr;
    SceneTransitionShower* shower = nullptr;
};

TEST(SceneTransitionShower, HidesOnItsFirstFrameAfterMeasuringTheCanvas) {
    WipeWorld w;
    EXPECT_FALSE(w.overlay->activeSelf());
    EXPECT_EQ(w.shower->width, 1000);
}

TEST(SceneTransitionShower, PictureWipeTakes101StepsFrom980ToMinus1020AndReleasesThePicture) {
    WipeWorld w;
    auto texture = std::make_shared<engine::Texture>(8, 8);
    auto sprite = engine::Sprite::fromTexture(texture);
    std::weak_ptr<engine::Texture> weakTexture = texture;
    std::weak_ptr<engine::Sprite> weakSprite = sprite;
    texture.reset();
    w.shower->rectMask2D->insets = {1, 2, 3, 4};

    w.shower->Play(std::move(sprite));
    EXPECT_TRUE(w.overlay->activeSelf());
    EXPECT_EQ(w.shower->lastSceneImage->sprite, weakSprite.lock());
    EXPECT_EQ(w.shower->effect->anchoredPosition.x, 980);  // the first step runs at once
    std::vector<float> xs, insets;
    w.runToEnd(xs, insets);

    ASSERT_EQ(xs.size(), 101u);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        EXPECT_EQ(xs[i], 980.0f - 20.0f * i) << i;
        EXPECT_EQ(insets[i], -480.0f + 20.0f * i) << i;
    }
    EXPECT_EQ(w.shower->rectMask2D->insets, (engine::Insets{1, 2, 1520, 4}));
    EXPECT_FALSE(w.overlay->activeSelf());
    EXPECT_EQ(w.shower->lastSceneImage->sprite, nullptr);
    EXPECT_TRUE(weakSprite.expired());
    EXPECT_TRUE(weakTexture.expired());
}

TEST(SceneTransitionShower, ASecondPictureReplacesARunningWipeInsteadOfStartingAnother) {
    // Two switches in flight (a death's restart asked while a switch loads) both hand their
    // picture to the one new scene.
    WipeWorld w;
    auto first = engine::Sprite::fromTexture(std::make_shared<engine::Texture>(2, 2));
    std::weak_ptr<engine::Sprite> weakFirst = first;
    w.shower->Play(std::move(first));
    w.frames(10);
    auto second = engine::Sprite::fromTexture(std::make_shared<engine::Texture>(2, 2));
    std::weak_ptr<engine::Sprite> weakSecond = second;
    w.shower->Play(std::move(second));

    EXPECT_EQ(w.rt.tasks().countFor(w.shower), 1);
    EXPECT_TRUE(weakFirst.expired());
    EXPECT_EQ(w.shower->lastSceneImage->sprite, weakSecond.lock());
    std::vector<float> xs, insets;
    w.runToEnd(xs, insets);
    ASSERT_EQ(xs.size(), 101u);  // the whole wipe again, from the right edge
    EXPECT_EQ(xs.front(), 980);
    EXPECT_EQ(xs.back(), -1020);
    EXPECT_TRUE(weakSecond.expired());
    EXPECT_EQ(w.rt.tasks().countFor(w.shower), 0);

    // The overlay is ready for the next switch.
    w.shower->Play(engine::Sprite::fromTexture(std::make_shared<engine::Texture>(2, 2)));
    EXPECT_TRUE(w.overlay->activeSelf());
    EXPECT_EQ(w.rt.tasks().countFor(w.shower), 1);
}

TEST(SceneTransitionShower, ATimeScaleOfZeroHoldsTheWipeBetweenSteps) {
    WipeWorld w;
    w.shower->Play(engine::Sprite::fromTexture(std::make_shared<engine::Texture>(2, 2)));
    w.frames(10);
    const float held = w.shower->effect->anchoredPosition.x;
    EXPECT_LT(held, 980);
    w.rt.time().setTimeScale(0);
    w.frames(30);
    EXPECT_EQ(w.shower->effect->anchoredPosition.x, held);
    w.rt.time().setTimeScale(1);
    w.frames(2);
    EXPECT_EQ(w.shower->effect->anchoredPosition.x, held - 20);
}

TEST(SceneTransitionShower, CameraWipeShrinksTheOldViewportThenUnloadsTheOldScene) {
    WipeWorld w;
    engine::Scene* old = w.rt.scenes().activeScene();
    auto* camera = w.rt.find("Cam")->getComponent<engine::Camera>();
    w.shower->Play1(camera, old);
    // nowX = 980: width (980 + 1000) * 0.5 / 1000, x = ((980 + 1000) * -0.5 + 1) * 10.
    EXPECT_EQ(camera->viewport, (engine::ScreenRect{0, 0, 0.99f, 1}));
    EXPECT_EQ(camera->transform().position(), (engine::Vec3{-9890, 4, 0}));
    EXPECT_EQ(w.shower->effect->anchoredPosition.x, 980);
    w.frames(2);
    EXPECT_FLOAT_EQ(camera->viewport.w, 0.98f);

    auto oldLoaded = [&] {
        for (const auto& s : w.rt.scenes().loaded())
            if (s->name() == "Scene") return true;
        return false;
    };
    bool unloadedWhileShown = false;
    for (int i = 0; i < 400 && oldLoaded(); ++i) {
        const bool shown = w.overlay->activeSelf();
        w.frames(1);
        if (!oldLoaded() && shown) unloadedWhileShown = true;
    }
    EXPECT_FALSE(oldLoaded());
    EXPECT_FALSE(unloadedWhileShown);  // the overlay hid first, the unload came a frame later
}

}  // namespace
