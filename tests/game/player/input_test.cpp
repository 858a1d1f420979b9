// The player's input: directions from the move action, the jump buffer and its strict expiry,
// releases, the ratio steps through the selector, and the on-screen keys of touch screens.
#include <gtest/gtest.h>

#include "GameData.h"
#include "MobileAdapter.h"
#include "engine/audio/audio_service.h"
#include "engine/core/scene_loader.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "player_rig.h"

using namespace player_test;

namespace {
// A handler on its own, fed by the real input service through a PlayerInput component.
struct Handler {
    // The object is off while its components are added and the four actions are bound, and goes on
    // last, so nothing on it runs half set up. The hold time reaches the component through the
    // function passed to add.
    explicit Handler(float hold = 0.25f)
        : input(t.rt.addService(std::make_unique<InputSystem>(t.rt))) {
        input.setBindings(testBindings());
        GameObject* o = t.rt.createObject("Player");
        o->setActive(false);
        handler = add<PlayerInputHandler>(o, "PlayerInputHandler",
                                          [&](PlayerInputHandler& h) { h.inputHoldTime = hold; });
        auto* pi = add<PlayerInput>(o, "PlayerInput");
        // Action, component type and method are joined by their names as text. The compiler does
        // not check these strings, so renaming a handler method means changing it here and in the
        // selector test below as well.
        pi->bind("Move", *o, "PlayerInputHandler", "OnMoveInput");
        pi->bind("Jump", *o, "PlayerInputHandler", "OnJumpInput");
        pi->bind("ScaleUp", *o, "PlayerInputHandler", "OnScaleUp");
        pi->bind("ScaleDown", *o, "PlayerInputHandler", "OnScaleDown");
        o->setActive(true);
    }
    // Frames of an eighth of a second: every time below is exact in binary.
    void frame() { t.rt.runFrame(0.125); }
    // Must stay above input: members are initialised in the order they are declared, and the
    // constructor calls t.rt.addService to bind that reference.
    testing_support::TestRuntime t;
    InputSystem& input;
    PlayerInputHandler* handler = nullptr;
};
}  // namespace

// Only the sign of x counts: (0.7, 0.7) gives 1, not 0.7, and pure up or down gives 0. The bound
// for "no direction" lies between two of the rows: 0.000005 still counts as 0, while 0.00002 is
// already 1.
TEST(PlayerInputHandler, TheDirectionIsTheSignOfXWithNoDeadZoneOfItsOwn) {
    struct Case {
        Vec2 move;
        int x;
    };
    const Case cases[] = {
        {{0, 1}, 0},       {{0, -1}, 0},   {{-0.3f, 0}, -1},       {{0.01f, 0}, 1},
        {{0.7f, 0.7f}, 1}, {{-1, -1}, -1}, {{0.000005f, 0.5f}, 0}, {{0.00002f, 0}, 1},
        {{0, 0}, 0}};
    Handler h;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move.x << ", " << c.move.y);
        // One handler serves all rows, so this sets the direction to 1 before each case. A row
        // that expects 0 or -1 then passes only if its own value really arrived, {0, 0} included.
        h.input.injectValue("Move", {0.5f, 0});  // away from the value under test first
        h.frame();
        h.input.injectValue("Move", c.move);
        h.frame();
        EXPECT_EQ(h.handler->NormInputX(), c.x);
    }
}

// The press is pending as long as the time is not greater than start plus hold. Here that limit is
// 0.25 + 0.25 = 0.5, so 0.5 still counts and 0.625 does not. Testing the exact edge works only
// because the frame length and the hold time have no rounding error.
TEST(PlayerInputHandler, APressStaysPendingUntilStrictlyLaterThanTheHoldTime) {
    Handler h(0.25f);
    h.frame();
    h.input.injectButton("Jump", true);
    h.frame();  // the press arrives at t = 0.25
    EXPECT_TRUE(h.handler->JumpInput());
    EXPECT_FALSE(h.handler->JumpInputStop());
    EXPECT_EQ(h.handler->JumpStartTime(), 0.25f);
    h.frame();  // 0.375
    h.frame();  // 0.5: exactly the hold time later, still pending
    EXPECT_TRUE(h.handler->JumpInput());
    h.frame();  // 0.625: past it
    EXPECT_FALSE(h.handler->JumpInput());
}

TEST(PlayerInputHandler, AReleaseLeavesThePressPendingAndTheNextPressClearsTheRelease) {
    Handler h;
    h.input.injectButton("Jump", true);
    // Press and release fall into the same frame, and the handler gets both. A tap shorter than a
    // frame therefore still leaves a jump pending, with the stop flag set beside it.
    h.input.injectButton("Jump", false);
    h.frame();
    EXPECT_TRUE(h.handler->JumpInput());
    EXPECT_TRUE(h.handler->JumpInputStop());
    // Using the press clears only the pending jump. The stop flag is left for the next press to
    // reset, which the last check confirms.
    h.handler->UseJumpInput();
    EXPECT_FALSE(h.handler->JumpInput());
    h.input.injectButton("Jump", true);
    h.frame();
    EXPECT_TRUE(h.handler->JumpInput());
    EXPECT_FALSE(h.handler->JumpInputStop());
}

TEST(PlayerInputHandler, ScaleStepsGoToTheRatioSelectorOnlyWhenPerformed) {
    // The ratio tests' level: its selector offers 16 and 8 once 8 is unlocked.
    testing_support::TestRuntime t(std::filesystem::path(RESOLUTE_FIXTURES) / "ratio");
    // Stored before the level loads, so that 8 is already unlocked when the selector starts.
    t.rt.prefs().setInt("8x", 1);
    t.rt.addService(std::make_unique<UISystem>(t.rt)).setScreenSize({1920, 1080});
    t.rt.addService(std::make_unique<PhysicsWorld>(t.rt));
    AudioService::install(t.rt);
    auto& input = t.rt.addService(std::make_unique<InputSystem>(t.rt));
    input.setBindings(testBindings());
    std::string error;
    // The build list has to be read before loadNow can be given a bare level name. Both checks are
    // fatal because everything after them needs the level.
    ASSERT_TRUE(t.rt.scenes().loadBuildList("build.json", error)) << error;
    ASSERT_NE(t.rt.scenes().loadNow("RatioLevel"), nullptr);
    // Lets the level start and set its ratio before a handler is added to it.
    t.frames(1);
    GameObject* o = t.rt.createObject("Handler");
    o->setActive(false);
    add<PlayerInputHandler>(o, "PlayerInputHandler");
    auto* pi = add<PlayerInput>(o, "PlayerInput");
    pi->bind("ScaleUp", *o, "PlayerInputHandler", "OnScaleUp");
    pi->bind("ScaleDown", *o, "PlayerInputHandler", "OnScaleDown");
    o->setActive(true);
    // The steps below are counted from here: down gives 8, up gives 16 again.
    ASSERT_EQ(GameData::Instance().GetResolutionRatio(), 16);
    input.injectButton("ScaleDown", true);
    t.frames(1);
    EXPECT_EQ(GameData::Instance().GetResolutionRatio(), 8);
    input.injectButton("ScaleDown", false);  // the release steps nothing
    t.frames(1);
    EXPECT_EQ(GameData::Instance().GetResolutionRatio(), 8);
    input.injectButton("ScaleUp", true);
    // Press and release in one frame are still one step, from 8 to 16.
    input.injectButton("ScaleUp", false);
    t.frames(1);
    EXPECT_EQ(GameData::Instance().GetResolutionRatio(), 16);
}

TEST(PlayerInputHandler, AScaleStepWithoutASelectorIsOneClearError) {
    Handler h;
    // Capturing starts after the handler is built, so the count of one covers the key press alone
    // and no message from the set-up.
    LogCapture log;
    h.input.injectButton("ScaleUp", true);
    h.frame();
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("no ratio selector (an object \"ResolutionSlider\""));
}

namespace {
// The shipped on-screen controls over a handler, on a touch screen or a desktop.
struct Touch {
    // Platform flag, screen size and player are in place before the controls are created, and one
    // frame then lets them start. The checks are EXPECT because the fatal gtest assertions cannot
    // be used in a constructor.
    explicit Touch(bool mobile)
        : t(std::filesystem::path(RESOLUTE_SOURCE_DIR) / "content"),
          ui(t.rt.addService(std::make_unique<UISystem>(t.rt))) {
        t.rt.application().isMobile = mobile;
        ui.setScreenSize({1920, 1080});
        GameObject* player = t.rt.createObject("Player");
        handler = player->addComponent<PlayerInputHandler>();
        std::shared_ptr<const Json> def;
        std::string error;
        EXPECT_TRUE(
            SceneLoader::loadPrefabDefinition(t.rt, "prefabs/mobile_controls.json", def, error))
            << error;
        controls = t.rt.instantiate(Prefab{def, "prefabs/mobile_controls.json"});
        EXPECT_NE(controls, nullptr);
        t.frames(1);
    }
    GameObject* key(const char* name) { return controls->findChild(name); }
    // The middle of the key in screen pixels: a key at x = 100 that is 60 wide gives 130. The
    // tests press at this point, so a touch has to find its key by position, as a finger would.
    Vec2 centre(const char* name) {
        Rect r = key(name)->getComponent<RectTransform>()->screenRect();
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    // Declared before ui for the same reason as in Handler: the reference is bound through this
    // runtime.
    testing_support::TestRuntime t;
    UISystem& ui;
    PlayerInputHandler* handler = nullptr;
    GameObject* controls = nullptr;
};
}  // namespace

TEST(MobileAdapter, TheOnScreenKeysAppearOnlyOnTouchScreens) {
    for (bool mobile : {true, false}) {
        SCOPED_TRACE(mobile ? "touch" : "desktop");
        // Opened before the controls exist, because the message checked at the end is logged while
        // Touch is being built.
        LogCapture log;
        Touch touch(mobile);
        // The expected state is the flag itself, so one loop covers both passes: all five keys on
        // for touch, all five off for desktop.
        for (const char* k : {"Left", "Right", "Jump", "ScaleUp", "ScaleDown"})
            EXPECT_EQ(touch.key(k)->activeSelf(), mobile) << k;
        EXPECT_TRUE(log.contains("MobileAdapter: no ratio selector"));  // none in this scene
    }
}

// No frame runs between a touch and its check, so the adapter has to pass each change on at once.
// The direction is a sum: -1 for Left, -1 + 1 = 0 with Right added, 1 once Left is lifted, and 0
// at the end.
TEST(MobileAdapter, HeldDirectionsAddUpAndJumpPassesPressAndRelease) {
    Touch touch(true);
    PlayerInputHandler& h = *touch.handler;
    // The second argument is the pointer's number. Two fingers need two numbers, and each lift
    // uses the number of its own press.
    touch.ui.pointerDown(touch.centre("Left"), 1);
    EXPECT_EQ(h.NormInputX(), -1);
    touch.ui.pointerDown(touch.centre("Right"), 2);
    EXPECT_EQ(h.NormInputX(), 0);  // both held: no movement
    touch.ui.pointerUp(touch.centre("Left"), 1);
    EXPECT_EQ(h.NormInputX(), 1);  // the other stays in force
    touch.ui.pointerUp(touch.centre("Right"), 2);
    EXPECT_EQ(h.NormInputX(), 0);
    EXPECT_EQ(touch.controls->getComponent<MobileAdapter>()->Dir(), (Vec2{0, 0}));
    touch.ui.pointerDown(touch.centre("Jump"), 1);
    EXPECT_TRUE(h.JumpInput());
    EXPECT_FALSE(h.JumpInputStop());
    touch.ui.pointerUp(touch.centre("Jump"), 1);
    EXPECT_TRUE(h.JumpInputStop());
}
