// Buttons and on-screen keys that show the art's picture of each state: a menu button at rest,
// hovered, pressed and disabled, an on-screen key held, a state without a picture, and a
// ButtonSprites without a button.
#include <gtest/gtest.h>

#include "ButtonSprites.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "support/test_runtime.h"

namespace {

namespace fs = std::filesystem;
using engine::PointerPhase;

// The Start button sits at the centre of the 1920x1080 frame, the key at the bottom-left corner;
// the quit button shows only its normal and pressed pictures.
constexpr const char* kScene = R"({"format": 1, "objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Start", "components": [
      {"type": "RectTransform", "sizeDelta": [384, 96]},
      {"type": "Image", "sprite": "ui/buttons/button_start_normal.png"},
      {"type": "Button"},
      {"type": "ButtonSprites", "highlightedSprite": "ui/buttons/button_start_hover.png",
       "pressedSprite": "ui/buttons/button_start_pressed.png",
       "disabledSprite": "ui/buttons/button_start_disabled.png"}]},
    {"name": "Quit", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [384, 96]},
      {"type": "Image", "sprite": "ui/buttons/button_quit_normal.png"},
      {"type": "Button"},
      {"type": "ButtonSprites", "pressedSprite": "ui/buttons/button_quit_pressed.png"}]},
    {"name": "Left", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "sizeDelta": [160, 160]},
      {"type": "Image", "sprite": "ui/key_left.png"},
      {"type": "OnScreenButton", "action": "Jump"},
      {"type": "ButtonSprites", "pressedSprite": "ui/key_left_pressed.png"}]},
    {"name": "Plain", "components": [
      {"type": "RectTransform", "anchoredPosition": [600, 0], "sizeDelta": [160, 160]},
      {"type": "Image", "sprite": "ui/key_jump.png"},
      {"type": "ButtonSprites", "pressedSprite": "ui/key_jump_pressed.png"}]}]}]})";

struct World {
    World() {
        const fs::path shipped = fs::path(RESOLUTE_SOURCE_DIR) / "content";
        fs::create_directory_symlink(shipped / "ui", content.path() / "ui");
        content.write(
            "input/bindings.json",
            R"({"format": 1, "actions": {"Jump": {"kind": "button", "keys": ["Space"]}}})");
        content.write("scenes/Main.json", kScene);
        t = std::make_unique<testing_support::TestRuntime>(content.path());
        t->rt.application().isMobile = true;  // on-screen keys show only on touch platforms
        t->rt.addService(std::make_unique<engine::UISystem>(t->rt));
        input = &t->rt.addService(std::make_unique<engine::InputSystem>(t->rt));
        std::string error;
        EXPECT_TRUE(input->loadBindings("input/bindings.json", error)) << error;
        t->rt.scenes().setBuildList({"Main"});
        EXPECT_NE(t->rt.scenes().loadNow("Main"), nullptr);
        t->frames(1);
    }
    /// The picture an object's image shows, by its content path.
    std::string shown(const char* name) {
        auto* image = t->rt.find(std::string("Canvas/") + name)->getComponent<engine::Image>();
        return image->sprite ? image->sprite->sourcePath() : "";
    }
    /// A pointer event at a frame position (y down), then a frame.
    void pointer(PointerPhase phase, float x, float y) {
        input->injectPointer(phase, x, y, 0);
        t->frames(1);
    }

    engine::LogCapture log;
    testing_support::TempDir content;
    std::unique_ptr<testing_support::TestRuntime> t;
    engine::InputSystem* input = nullptr;
};

const std::string kStart = "ui/buttons/button_start_";

}  // namespace

TEST(ButtonSprites, AMenuButtonShowsThePictureOfEachState) {
    World w;
    EXPECT_EQ(w.shown("Start"), kStart + "normal.png");
    w.pointer(PointerPhase::Move, 960, 540);
    EXPECT_EQ(w.shown("Start"), kStart + "hover.png");
    w.pointer(PointerPhase::Down, 960, 540);
    EXPECT_EQ(w.shown("Start"), kStart + "pressed.png");
    w.pointer(PointerPhase::Move, 100, 100);  // held, but the pointer has left it
    EXPECT_EQ(w.shown("Start"), kStart + "normal.png");
    w.pointer(PointerPhase::Move, 960, 540);
    w.pointer(PointerPhase::Up, 960, 540);
    EXPECT_EQ(w.shown("Start"), kStart + "hover.png");
    w.t->rt.find("Canvas/Start")->getComponent<engine::Button>()->setInteractable(false);
    w.t->frames(1);
    EXPECT_EQ(w.shown("Start"), kStart + "disabled.png");
    // A state without a picture of its own shows the normal one.
    w.pointer(PointerPhase::Move, 960, 840);
    EXPECT_EQ(w.shown("Quit"), "ui/buttons/button_quit_normal.png");
    w.pointer(PointerPhase::Down, 960, 840);
    EXPECT_EQ(w.shown("Quit"), "ui/buttons/button_quit_pressed.png");
    EXPECT_EQ(w.log.count(engine::LogLevel::Error), 1);  // the button-less one, below
}

TEST(ButtonSprites, AnOnScreenKeyShowsItsPressedPictureWhileHeld) {
    World w;
    EXPECT_EQ(w.shown("Left"), "ui/key_left.png");
    w.pointer(PointerPhase::Down, 80, 1000);
    EXPECT_EQ(w.shown("Left"), "ui/key_left_pressed.png");
    EXPECT_TRUE(w.input->isPressed("Jump"));
    w.pointer(PointerPhase::Move, 900, 300);  // still held off the key
    EXPECT_EQ(w.shown("Left"), "ui/key_left_pressed.png");
    w.pointer(PointerPhase::Up, 900, 300);
    EXPECT_EQ(w.shown("Left"), "ui/key_left.png");
}

TEST(ButtonSprites, WithoutAButtonItSaysSoOnceAndLeavesThePictureAlone) {
    World w;
    EXPECT_TRUE(w.log.contains("ButtonSprites on \"Canvas/Plain\" needs an Image and a Button",
                               engine::LogLevel::Error));
    w.pointer(PointerPhase::Down, 1560, 540);
    w.t->frames(2);
    EXPECT_EQ(w.shown("Plain"), "ui/key_jump.png");
    EXPECT_EQ(w.log.count(engine::LogLevel::Error), 1);
}
