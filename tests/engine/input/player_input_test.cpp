/*
 * Checks the two components that link input to a scene: PlayerInput, which passes actions on to
 * operations named in the scene file, and OnScreenButton, which turns pointer presses into
 * actions. SceneWorld writes the bindings and a scene to a temporary directory, starts the
 * services and loads the scene. The tests then inject keys or pointers, run a frame and read what
 * Handler recorded, or, where the scene is meant to be wrong, read the log.
 */
#include "engine/input/player_input.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/input/on_screen_button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "support/test_runtime.h"

namespace engine {
namespace {

using testing_support::TempDir;
using testing_support::TestRuntime;

/// Takes input the three ways a binding can deliver it.
class Handler : public Component {
  public:
    std::vector<std::string> calls;
    // The whole context arrives, with each phase as a call of its own. Cutting x to an integer
    // loses nothing here, since the keys give -1, 0 or 1.
    void onMove(const InputContext& c) {
        static const char* phases[] = {"started", "performed", "canceled"};
        calls.push_back(std::string("move ") + phases[c.phase] + " " +
                        std::to_string(int(c.value.x)));
    }
    // An operation taking a flag is called at the press with true and at the release with false.
    void onJump(bool pressed) { calls.push_back(pressed ? "jump true" : "jump false"); }
    // An operation without an argument is called at the press and not at the release.
    void scaleUp() { calls.push_back("scaleUp"); }
    // Here to be refused: an action has no string to pass, so binding to this operation must be a
    // load error.
    void setLabel(std::string) {}
};
// Plain operations are registered with the component's type, while the one that takes an
// InputContext goes into InputOperations below. Both use the same type name, which is how a
// binding finds either kind.
Registration<Handler> handlerReg("InputTestHandler", "records input", [](auto& t) {
    t.op("OnJumpInput", &Handler::onJump);
    t.op("ScaleUp", &Handler::scaleUp);
    t.op("SetLabel", &Handler::setLabel);
});
InputOperations::Registration<Handler> handlerInputOps("InputTestHandler",
                                                       {{"OnMoveInput", &Handler::onMove}});

constexpr const char* kBindings = R"({"format": 1, "actions": {
    "Move": {"kind": "vector", "keys": {"left": ["Left"], "right": ["Right"]}},
    "Jump": {"kind": "button", "keys": ["Space"]},
    "ScaleUp": {"kind": "button", "keys": ["E"]}}})";

// The directory is declared before the runtime, so it is destroyed after it. Until load() has run,
// t is empty and input is null.
struct SceneWorld {
    TempDir content;
    std::unique_ptr<TestRuntime> t;
    InputSystem* input = nullptr;
    // The order matters: the files must exist before they are read, the mobile flag must be set
    // before the on-screen keys are loaded, and the bindings must be in force before a PlayerInput
    // looks up its actions. Returns null when the scene is rejected, which some tests expect.
    Scene* load(const std::string& scene, bool mobile = false) {
        content.write("input/bindings.json", kBindings);
        content.write("scenes/Main.json", scene);
        t = std::make_unique<TestRuntime>(content.path());
        t->rt.application().isMobile = mobile;
        t->rt.addService(std::make_unique<UISystem>(t->rt));
        input = &t->rt.addService(std::make_unique<InputSystem>(t->rt));
        std::string error;
        EXPECT_TRUE(input->loadBindings("input/bindings.json", error)) << error;
        t->rt.scenes().setBuildList({"Main"});
        return t->rt.scenes().loadNow("Main");
    }
};

using Calls = std::vector<std::string>;

TEST(PlayerInputBindings, ActionsReachInputOperationsAndPlainOperations) {
    SceneWorld w;
    // Only the Jump binding names a target; the other two leave it out and reach the component on
    // PlayerInput's own object.
    ASSERT_NE(w.load(R"({"format": 1, "objects": [
        {"name": "Player", "components": [
            {"type": "InputTestHandler"},
            {"type": "PlayerInput", "actions": [
                {"action": "Move", "component": "InputTestHandler", "operation": "OnMoveInput"},
                {"action": "Jump", "target": "/Player", "component": "InputTestHandler", "operation": "OnJumpInput"},
                {"action": "ScaleUp", "component": "InputTestHandler", "operation": "ScaleUp"}]}]}]})"),
              nullptr);
    auto* h = w.t->rt.find("Player")->getComponent<Handler>();
    w.input->injectKey("Right", true);
    w.input->injectKey("Space", true);
    w.input->injectKey("E", true);
    w.t->frames(1);
    w.input->injectKey("Right", false);
    w.input->injectKey("Space", false);
    w.input->injectKey("E", false);
    w.t->frames(1);
    // Only the operation taking a context hears started and performed separately. The flag
    // operation gets one call for each press and release, and scaleUp is missing from the second
    // frame because a release doesn't call it.
    EXPECT_EQ(h->calls, (Calls{"move started 1", "move performed 1", "jump true", "scaleUp",
                               "move canceled 0", "jump false"}));
    // A disabled player input hears nothing.
    h->calls.clear();
    w.t->rt.find("Player")->getComponent<PlayerInput>()->setEnabled(false);
    // Space was released above, so this is a new press that would be heard if the component were
    // still enabled.
    w.input->injectKey("Space", true);
    w.t->frames(1);
    EXPECT_TRUE(h->calls.empty());
}

TEST(PlayerInputBindings, BadBindingsAreLoadErrorsNamingTheFileAndThePlace) {
    struct Case {
        const char* binding;
        const char* expected;
    } cases[] = {
        {R"({"action": "Jump", "component": "Nope", "operation": "OnJumpInput"})",
         "object \"Player\" has no component \"Nope\""},
        {R"({"action": "Jump", "component": "InputTestHandler", "operation": "Fly"})",
         "component \"InputTestHandler\" has no input operation \"Fly\""},
        {R"({"action": "Jump", "component": "InputTestHandler", "operation": "SetLabel"})",
         "takes an argument other than a flag"},
        {R"({"action": "Jump", "target": "/Nobody", "component": "InputTestHandler", "operation": "ScaleUp"})",
         "reference \"/Nobody\" does not match any object"},
        {R"({"component": "InputTestHandler", "operation": "ScaleUp"})",
         "\"action\" must be a name"},
        {R"({"action": "Jump", "component": "InputTestHandler", "operation": "ScaleUp", "when": 1})",
         "unknown key \"when\""},
    };
    for (const auto& c : cases) {
        SceneWorld w;
        LogCapture log;
        // Each case is a whole binding object, placed as the only entry of "actions".
        std::string scene =
            std::string(R"({"format": 1, "objects": [{"name": "Player", "components": [
            {"type": "InputTestHandler"}, {"type": "PlayerInput", "actions": [)") +
            c.binding + "]}]}]}";
        EXPECT_EQ(w.load(scene), nullptr) << c.binding;
        // Ends the test if there is no line, since lines()[0] is read next. One error and no more
        // also shows that a bad binding isn't reported twice.
        ASSERT_EQ(log.count(LogLevel::Error), 1) << c.binding;
        const std::string& text = log.lines()[0].text;
        // The first search checks the place, from file to object, component and field; the second
        // checks the cause, which differs from case to case.
        EXPECT_NE(text.find("scenes/Main.json: object \"Player\": component \"PlayerInput\": field "
                            "\"actions\""),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text << "\nexpected: " << c.expected;
    }
}

TEST(PlayerInputBindings, AnUnknownActionIsReportedWhenEnabled) {
    SceneWorld w;
    LogCapture log;
    // The scene must still load: a wrong component or operation is a load error, but an unknown
    // action is only logged, once the component is enabled.
    ASSERT_NE(w.load(R"({"format": 1, "objects": [{"name": "Player", "components": [
        {"type": "InputTestHandler"}, {"type": "PlayerInput", "actions": [
        {"action": "Fly", "component": "InputTestHandler", "operation": "ScaleUp"}]}]}]})"),
              nullptr);
    EXPECT_TRUE(log.contains("\"Player\": PlayerInput: no input action \"Fly\"", LogLevel::Error));
}

// In canvas units Left covers x 0 to 200 and Right 200 to 400 from the bottom left corner. Jump is
// anchored by its own corner to the bottom right one, so it covers the last 200 units. Jump drives
// its action and also calls operations of its own, with a fixed argument for press and release.
constexpr const char* kKeysScene = R"({"format": 1, "objects": [
    {"name": "Player", "components": [{"type": "InputTestHandler"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Left", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [0, 0], "sizeDelta": [200, 200]},
            {"type": "Image"},
            {"type": "OnScreenButton", "action": "Move", "moveValue": [-1, 0]}]},
        {"name": "Right", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "anchoredPosition": [200, 0], "sizeDelta": [200, 200]},
            {"type": "Image"},
            {"type": "OnScreenButton", "action": "Move", "moveValue": [1, 0]}]},
        {"name": "Jump", "components": [
            {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
             "anchoredPosition": [0, 0], "sizeDelta": [200, 200]},
            {"type": "Image"},
            {"type": "OnScreenButton", "action": "Jump",
             "onPress": [{"target": "/Player", "component": "InputTestHandler", "operation": "OnJumpInput", "argument": true}],
             "onRelease": [{"target": "/Player", "component": "InputTestHandler", "operation": "OnJumpInput", "argument": false}]}]}]}]})";

TEST(OnScreenKeys, TheyAreHiddenExceptOnTouchPlatforms) {
    for (bool mobile : {false, true}) {
        SceneWorld w;
        ASSERT_NE(w.load(kKeysScene, mobile), nullptr);
        w.t->frames(1);
        for (const char* key : {"Left", "Right", "Jump"}) {
            GameObject* o = w.t->rt.scenes().activeScene()->findRoot("Canvas")->findChild(key);
            // The same scene is loaded both ways, so the platform flag alone decides whether the
            // keys are active.
            EXPECT_EQ(o->activeSelf(), mobile) << key;
        }
    }
}

TEST(OnScreenKeys, HeldKeysDriveTheirActionsAndCallTheirBindings) {
    SceneWorld w;
    ASSERT_NE(w.load(kKeysScene, true), nullptr);
    auto* h = w.t->rt.find("Player")->getComponent<Handler>();
    std::vector<std::string> moves;
    w.input->subscribe("Move", [&](const InputContext& c) {
        // Started is left out because it comes together with performed and would put each new move
        // in the list twice.
        if (c.performed() || c.canceled()) moves.push_back(std::to_string(int(c.value.x)));
    });
    // Window y grows downwards: the keys sit along the bottom edge of the 1920x1080 window.
    w.input->injectPointer(PointerPhase::Down, 100, 1000, 1);  // left
    w.t->frames(1);
    EXPECT_EQ(w.input->value("Move"), Vec2(-1, 0));
    w.input->injectPointer(PointerPhase::Down, 300, 1000, 2);  // right as well: they cancel
    w.t->frames(1);
    EXPECT_EQ(w.input->value("Move"), Vec2(0, 0));
    // With the left finger gone, the right key that pointer 2 still holds counts alone, and the
    // move goes from 0 to 1.
    w.input->injectPointer(PointerPhase::Up, 100, 1000, 1);
    w.input->injectPointer(PointerPhase::Down, 1800, 1000, 3);  // jump
    w.t->frames(1);
    EXPECT_EQ(w.input->value("Move"), Vec2(1, 0));
    EXPECT_TRUE(w.input->isPressed("Jump"));
    EXPECT_EQ(h->calls, (Calls{"jump true"}));
    // The release is matched by the pointer's number, not its position: (1500, 500) is far from
    // the key that pointer 3 pressed.
    w.input->injectPointer(PointerPhase::Up, 1500, 500, 3);  // released off the key still releases
    w.t->frames(1);
    EXPECT_FALSE(w.input->isPressed("Jump"));
    EXPECT_EQ(h->calls, (Calls{"jump true", "jump false"}));
    // Hiding a held key releases it.
    w.t->rt.find("Canvas/Right")->setActive(false);
    w.t->frames(1);
    EXPECT_EQ(w.input->value("Move"), Vec2(0, 0));
    // In order: left pressed, both held and cancelling out, right alone, right hidden.
    EXPECT_EQ(moves, (std::vector<std::string>{"-1", "0", "1", "0"}));
}

}  // namespace
}  // namespace engine
