// The animator's hold on the sprite renderer of its object: the frame's sprite from the set the
// ratio parameter picks, the alpha parameter as the colour's alpha, what enabling does, the
// frame shown on every game frame whatever the steps, and a renderer that comes later.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/render/sprite_renderer.h"
#include "support/test_runtime.h"

using namespace engine;
using testing_support::TestRuntime;

namespace {

// Sets the alpha from a timed task, as the ratio cross-fade does.
struct AlphaFader : Component {
    Animator* target = nullptr;
    float alpha = 1;
    Task fade() {
        for (;;) {
            co_await WaitSeconds{0.02f};
            alpha -= 0.25f;
            target->setFloat("alpha", alpha);
        }
    }
};

class AnimatorSpriteTest : public ::testing::Test {
  protected:
    AnimatorSpriteTest() {
        AnimationSystem::install(t.rt);
        object = t.rt.createObject("Hero");
        renderer = object->addComponent<SpriteRenderer>();
        renderer->color = {0.2f, 0.4f, 0.6f, 1};
        animator = object->addComponent<Animator>();
        animator->setController("animation/hero.controller.json");
    }
    // The sprite a content path names (the same object the controller holds).
    std::shared_ptr<Sprite> sprite(const std::string& name) {
        std::string error;
        auto s = t.rt.assets().get<Sprite>("sheets/hero.json#" + name, error);
        EXPECT_TRUE(s) << error;
        return s;
    }

    TestRuntime t{std::filesystem::path(RESOLUTE_FIXTURES) / "animation"};
    GameObject* object = nullptr;
    SpriteRenderer* renderer = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorSpriteTest, TheRendererShowsTheFrameOfTheChosenSet) {
    EXPECT_EQ(renderer->sprite(), sprite("idle16_0"));  // shown as soon as the controller is set
    t.frames(18);                                       // 0.3 s at 4 fps: frame 1
    EXPECT_EQ(renderer->sprite(), sprite("idle16_1"));
    animator->setInteger("resolutionRatio", 8);
    t.frames(1);
    EXPECT_EQ(renderer->sprite(), sprite("idle8_1"));  // the other look, the same frame
    t.frames(15);
    EXPECT_EQ(renderer->sprite(), sprite("idle8_2"));
    EXPECT_TRUE(animator->play("Still"));  // at once, without waiting for the frame
    EXPECT_EQ(renderer->sprite(), sprite("idle16_0"));
}

TEST_F(AnimatorSpriteTest, TheAlphaParameterIsWrittenAsItIs) {
    for (float alpha : {0.5f, -1.8e-7f, 1.0000001f, 0.0f, 1.0f}) {
        animator->setFloat("alpha", alpha);
        t.frames(1);
        EXPECT_EQ(renderer->color.a, alpha);
    }
    EXPECT_EQ(renderer->color, (Color{0.2f, 0.4f, 0.6f, 1}));  // the rest of the colour is kept
}

TEST_F(AnimatorSpriteTest, AnAlphaSetByATimedTaskShowsInTheSameFrame) {
    auto* fader = object->addComponent<AlphaFader>();
    fader->target = animator;
    fader->startTask(fader->fade());
    for (int frame = 0; frame < 12; ++frame) {
        t.frames(1);
        EXPECT_EQ(renderer->color.a, animator->getFloat("alpha")) << frame;
    }
    EXPECT_LT(animator->getFloat("alpha"), 0);
}

TEST_F(AnimatorSpriteTest, EnablingAgainShowsTheCurrentFrameAtOnce) {
    t.frames(18);
    animator->setEnabled(false);
    renderer->setSprite(nullptr);  // what a hidden collectible does
    animator->setFloat("alpha", 0.3f);
    t.frames(30);
    EXPECT_EQ(renderer->sprite(), nullptr);  // frozen: nothing written
    EXPECT_EQ(renderer->color.a, 1);
    animator->setEnabled(true);
    EXPECT_EQ(renderer->sprite(), sprite("idle16_1"));  // where it stopped, before any frame
    EXPECT_EQ(renderer->color.a, 0.3f);
}

// A clip with one list of frames (the sprite is kept between frame boundaries).
class SingleListTest : public AnimatorSpriteTest {
  protected:
    SingleListTest() {
        blinking = t.rt.createObject("Shard");
        blinkRenderer = blinking->addComponent<SpriteRenderer>();
        blinker = blinking->addComponent<Animator>();
        blinker->setController("animation/blink.controller.json");
    }
    // The sprite of the frame the playhead is at, worked out from the playhead alone.
    std::shared_ptr<Sprite> frameSprite(const Animator& a) {
        return sprite("idle16_" + std::to_string(a.currentFrame()));
    }
    GameObject* blinking = nullptr;
    SpriteRenderer* blinkRenderer = nullptr;
    Animator* blinker = nullptr;
};

TEST_F(SingleListTest, TheShownSpriteIsThePlayheadsFrameOnEveryGameFrameWhateverTheSteps) {
    struct Steps {
        const char* state;  // played from its start, or null to go on
        float timeScale, speed;
        int frames;
    };
    const Steps table[] = {
        {"Blink", 1, 1, 130},     // boundaries every 8.57 game frames
        {nullptr, 0.37f, 1, 90},  // slower than the game frames
        {nullptr, 1, 3.3f, 60},   // several frames a game frame now and then
        {nullptr, 40, 1, 40},     // whole passes a game frame
        {nullptr, 0, 1, 10},      // held
        {nullptr, 1000, 1, 90},   // the playhead far from 0, where its steps are coarse
        {nullptr, 1, 1, 30},      // and small steps there
        {"Once", 1, 1, 50},       // to its end, then held on the last frame
        {"Once", 0.5f, 0.7f, 120},
    };
    for (const Steps& row : table) {
        if (row.state) {
            ASSERT_TRUE(blinker->play(row.state));
        }
        t.rt.time().setTimeScale(row.timeScale);
        blinker->speed = row.speed;
        for (int f = 0; f < row.frames; ++f) {
            t.frames(1);
            ASSERT_EQ(blinkRenderer->sprite(), frameSprite(*blinker))
                << (row.state ? row.state : "on") << " at time scale " << row.timeScale
                << ", speed " << row.speed << ", game frame " << f << ", frame "
                << blinker->currentFrame();
        }
    }
    EXPECT_EQ(blinker->currentFrame(), 3);  // played once: it stays on its last frame
}

TEST_F(SingleListTest, ARendererAddedLaterIsDrivenFromTheNextUpdateAndTheFirstStaysTheOne) {
    GameObject* late = t.rt.createObject("Late");
    auto* animator = late->addComponent<Animator>();
    animator->setController("animation/blink.controller.json");
    t.frames(10);
    auto* first = late->addComponent<SpriteRenderer>();
    EXPECT_EQ(first->sprite(), nullptr);  // adding it runs nothing of the animator
    t.frames(1);
    EXPECT_EQ(first->sprite(), frameSprite(*animator));
    auto* second = late->addComponent<SpriteRenderer>();
    for (int f = 0; f < 20; ++f) {
        t.frames(1);
        ASSERT_EQ(first->sprite(), frameSprite(*animator)) << f;
    }
    EXPECT_EQ(second->sprite(), nullptr);
    // Whatever else sets the renderer's sprite, the next update shows the frame again.
    first->setSprite(nullptr);
    t.frames(1);
    EXPECT_EQ(first->sprite(), frameSprite(*animator));
}

}  // namespace
