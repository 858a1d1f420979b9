// The strip of the on-screen keys: on touch screens the world is drawn above it and every key
// sits inside it, so no key covers the player or the floor; desktops keep the whole screen.
#include <gtest/gtest.h>

#include "TouchControlStrip.h"
#include "engine/core/scene_loader.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/test_runtime.h"

using namespace engine;

namespace {

constexpr const char* kKeys[] = {"Left", "Right", "Jump", "ScaleUp", "ScaleDown"};

// The shipped on-screen controls over two cameras: one drawing the whole screen, one with a
// viewport of its own (a picture-in-picture view the strip must leave alone).
struct Strip {
    Strip(bool mobile, Vec2 screen)
        : t(std::filesystem::path(RESOLUTE_SOURCE_DIR) / "content"),
          ui(t.rt.addService(std::make_unique<UISystem>(t.rt))) {
        t.rt.application().isMobile = mobile;
        ui.setScreenSize(screen);
        main = t.rt.createObject("Main Camera")->addComponent<Camera>();
        inset = t.rt.createObject("Inset Camera")->addComponent<Camera>();
        inset->viewport = {0.7f, 0.7f, 0.3f, 0.3f};
        std::shared_ptr<const Json> def;
        std::string error;
        EXPECT_TRUE(
            SceneLoader::loadPrefabDefinition(t.rt, "prefabs/mobile_controls.json", def, error))
            << error;
        controls = t.rt.instantiate(Prefab{def, "prefabs/mobile_controls.json"});
        EXPECT_NE(controls, nullptr);
        t.frames(1);
    }
    Rect keyRect(const char* name) {
        return controls->findChild(name)->getComponent<RectTransform>()->screenRect();
    }
    testing_support::TestRuntime t;
    UISystem& ui;
    Camera* main = nullptr;
    Camera* inset = nullptr;
    GameObject* controls = nullptr;
};

}  // namespace

TEST(TouchControlStrip, OnTouchScreensTheWorldIsDrawnAboveTheKeysAndEveryKeySitsInTheStrip) {
    // A 16:9 screen, a phone's wider one and a tablet's taller one.
    for (Vec2 screen : {Vec2{1920, 1080}, Vec2{2532, 1170}, Vec2{2048, 1536}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        Strip s(true, screen);
        const float strip = s.controls->getComponent<TouchControlStrip>()->StripFraction();
        ASSERT_GT(strip, 0.05f);
        EXPECT_EQ(s.main->viewport, (ScreenRect{0, strip, 1, 1 - strip}));
        EXPECT_EQ(s.inset->viewport, (ScreenRect{0.7f, 0.7f, 0.3f, 0.3f}));
        const float stripTop = (1 - strip) * screen.y;  // screen pixels, y down from the top
        for (const char* k : kKeys) {
            const Rect r = s.keyRect(k);
            EXPECT_GE(r.y, stripTop - 0.5f) << k;
            EXPECT_LE(r.y + r.height, screen.y) << k;
            EXPECT_GE(r.x, 0) << k;
            EXPECT_LE(r.x + r.width, screen.x) << k;
        }
        // No two keys overlap, so every press lands on the key it means.
        for (const char* a : kKeys)
            for (const char* b : kKeys) {
                if (std::string_view(a) >= b) continue;
                const Rect p = s.keyRect(a), q = s.keyRect(b);
                const bool apart = p.x + p.width <= q.x || q.x + q.width <= p.x ||
                                   p.y + p.height <= q.y || q.y + q.height <= p.y;
                EXPECT_TRUE(apart) << a << " and " << b;
            }
    }
}

TEST(TouchControlStrip, DesktopsKeepTheWholeScreenForTheWorld) {
    Strip s(false, {1920, 1080});
    EXPECT_EQ(s.main->viewport, (ScreenRect{0, 0, 1, 1}));
}

TEST(TouchControlStrip, TheStripIsTakenOnceSoALaterFrameLeavesTheCamerasAsTheyAre) {
    Strip s(true, {1920, 1080});
    const ScreenRect first = s.main->viewport;
    s.t.frames(3);
    EXPECT_EQ(s.main->viewport, first);
}
