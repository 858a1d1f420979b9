// Helpers for the rendering tests: a headless runtime with a small off-screen renderer, and
// quick ways to make textures, sprites and cameras.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "support/test_runtime.h"

namespace render_test {

using namespace engine;

constexpr Argb kBlack = packArgb(0, 0, 0);
constexpr Argb kRed = packArgb(255, 0, 0);
constexpr Argb kGreen = packArgb(0, 255, 0);
constexpr Argb kBlue = packArgb(0, 0, 255);
constexpr Argb kWhite = packArgb(255, 255, 255);

/// A texture from rows of pixels, top row first.
inline std::shared_ptr<Texture> texture(int w, int h, std::vector<Argb> px) {
    return std::make_shared<Texture>(w, h, std::move(px));
}
/// A texture of one colour.
inline std::shared_ptr<Texture> solid(int w, int h, Argb c) {
    return texture(w, h, std::vector<Argb>(std::size_t(w) * h, c));
}

/// A headless runtime with a renderer of 128x64 pixels and, by default, one camera at the
/// origin with orthographic size 2: 16 pixels per world unit, world (0, 0) at pixel (64, 32).
struct RenderTest : ::testing::Test {
    static constexpr int kWidth = 128, kHeight = 64;

    testing_support::TestRuntime t;
    Runtime& rt = t.rt;
    Renderer* renderer = nullptr;

    void SetUp() override { renderer = addRenderer(kWidth, kHeight); }

    Renderer* addRenderer(int w, int h) {
        std::string error;
        auto r = Renderer::create(rt, Renderer::Options{w, h}, error);
        EXPECT_TRUE(r) << error;
        return r ? &rt.addService(std::move(r)) : nullptr;
    }
    Camera* addCamera(Vec2 position = {0, 0}, float size = 2, Color background = {0, 0, 0, 1}) {
        GameObject* o = rt.createObject("Camera");
        o->transform.setLocalPosition({position.x, position.y, -10});
        auto* c = o->addComponent<Camera>();
        c->orthographicSize = size;
        c->backgroundColor = background;
        return c;
    }
    SpriteRenderer* addSprite(std::shared_ptr<Sprite> sprite, Vec3 position = {},
                              GameObject* parent = nullptr) {
        GameObject* o = rt.createObject("Sprite", parent);
        o->transform.setLocalPosition(position);
        auto* r = o->addComponent<SpriteRenderer>();
        r->setSprite(std::move(sprite));
        return r;
    }
    void frame() { rt.runFrame(1.0 / 60); }
    Argb px(int x, int y) { return renderer->pixelAt(x, y); }
};

}  // namespace render_test
