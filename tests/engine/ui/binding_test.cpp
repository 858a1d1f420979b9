/*
 * Writes small scene files into temporary directories, loads them through a real world and checks
 * what the UI components made of them. The click tests splice a binding list into one menu scene,
 * then either press the button and read what the recorder noted, or expect the load to fail with a
 * precise error. The last test does the same for component fields, and also copies a loaded
 * object. In each case the scene file must exist and be in the build list before loadNow() is
 * called, and a null scene means the load was refused.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/mask.h"
#include "tests/engine/ui/ui_test_world.h"

namespace ui_test {
namespace {

using testing_support::TempDir;

// The argument is pasted in as raw JSON, not as a quoted string, so a test can also pass a value
// of the wrong shape. "Target" and "Panel" are root objects, which is why bindings reach them as
// "/Target" and "/Panel".
std::string menuScene(const std::string& onClick) {
    return R"({"format": 1, "objects": [
        {"name": "Target", "components": [{"type": "UiTestRecorder"}]},
        {"name": "Panel", "active": true},
        {"name": "Menu", "components": [{"type": "Canvas"}], "children": [
            {"name": "Start", "components": [
                {"type": "RectTransform", "sizeDelta": [300, 100]},
                {"type": "Image", "color": "#336699"},
                {"type": "Button", "onClick": )" +
           onClick + "}]}]}]}";
}

// Keeps the content directory and the world built on it together. Members are destroyed in reverse
// order, so the world goes before its directory; keep content declared first.
struct MenuWorld {
    TempDir content;
    std::unique_ptr<World> w;
    // Each call writes the scene and replaces the world, so pointers taken from an earlier load no
    // longer hold.
    Scene* load(const std::string& onClick) {
        content.write("scenes/Menu.json", menuScene(onClick));
        w = std::make_unique<World>(Vec2{1920, 1080}, content.path());
        w->t.rt.scenes().setBuildList({"Menu"});
        return w->t.rt.scenes().loadNow("Menu");
    }
};

TEST(ClickBindings, SceneDataBindsClicksToOperationsWithTheirArguments) {
    MenuWorld m;
    ASSERT_NE(m.load(R"([
        {"target": "/Target", "component": "UiTestRecorder", "operation": "Hit"},
        {"target": "/Target", "component": "UiTestRecorder", "operation": "Take", "argument": 3},
        {"target": "/Target", "component": "UiTestRecorder", "operation": "Volume", "argument": 0.5},
        {"target": "/Target", "component": "UiTestRecorder", "operation": "Flag", "argument": true},
        {"target": "/Target", "component": "UiTestRecorder", "operation": "Named", "argument": "Level2"},
        {"target": "/Panel", "component": "GameObject", "operation": "SetActive", "argument": false}])"),
              nullptr);
    World& w = *m.w;
    // The middle of the 1920x1080 screen. The scene gives the button a size but no position, so
    // this relies on it sitting in the centre by default.
    w.ui->pointerDown({960, 540});
    w.ui->pointerUp({960, 540});
    auto* rec = w.t.rt.find("Target")->getComponent<Recorder>();
    // One click runs the bindings in list order, and each argument arrives in the type its
    // operation takes. The sixth binding acts on the panel itself, so it leaves no entry here.
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"Hit", "Take:3", "Volume:0.500000", "Flag:true",
                                                    "Named:Level2"}));
    EXPECT_EQ(w.t.rt.find("Panel"), nullptr);  // deactivated
    // A target destroyed since the load is reported, not called.
    w.t.rt.destroyNow(w.t.rt.find("Target"));
    // Capturing starts after the first click, so the message checked below can only come from the
    // second.
    LogCapture log;
    // Calls the button directly, without the pointer. The bindings still exist although their
    // target has been destroyed.
    w.t.rt.find("Menu/Start")->getComponent<Button>()->click();
    EXPECT_TRUE(log.contains("its target object is gone", LogLevel::Error));
}

TEST(ClickBindings, BadBindingsAreLoadErrorsNamingTheFileAndThePlace) {
    // Each entry is wrong in one way: an unknown component, operation or target, a missing
    // component name, an argument of an unsupported type, an operation objects do not offer, and
    // an object in place of the list.
    struct Case {
        const char* onClick;
        const char* expected;
    } cases[] = {
        {R"([{"target": "/Target", "component": "Nope", "operation": "Hit"}])",
         "object \"Target\" has no component \"Nope\""},
        {R"([{"target": "/Target", "component": "UiTestRecorder", "operation": "Jump"}])",
         "component \"UiTestRecorder\" has no operation \"Jump\""},
        {R"([{"target": "/Missing", "component": "UiTestRecorder", "operation": "Hit"}])",
         "reference \"/Missing\" does not match any object"},
        {R"([{"target": "/Target", "operation": "Hit"}])",
         "\"component\" must name a component type"},
        {R"([{"target": "/Target", "component": "UiTestRecorder", "operation": "Take", "argument": [1]}])",
         "\"argument\" must be an integer, number, flag or text"},
        {R"([{"target": "/Panel", "component": "GameObject", "operation": "Destroy"}])",
         "an object has only the operation \"SetActive\""},
        {R"({"target": "/Target"})", "expected a list"},
    };
    for (const auto& c : cases) {
        MenuWorld m;
        // Must exist before the load, which is what logs the error.
        LogCapture log;
        EXPECT_EQ(m.load(c.onClick), nullptr) << c.onClick;
        // Exactly one error is allowed, so a bad binding must not set off further messages. It is
        // an ASSERT because the next line reads the first entry.
        ASSERT_EQ(log.count(LogLevel::Error), 1) << c.onClick;
        // The text must hold both the place, from file down to field, and the reason.
        const std::string& text = log.lines()[0].text;
        EXPECT_NE(
            text.find(
                "scenes/Menu.json: object \"Menu/Start\": component \"Button\": field \"onClick\""),
            std::string::npos)
            << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text << "\nexpected: " << c.expected;
    }
}

TEST(UiSceneData, UIComponentsLoadFromSceneFilesAndCopy) {
    TempDir content;
    content.write("scenes/Ui.json", R"({"format": 1, "objects": [
        {"name": "Canvas", "components": [{"type": "Canvas", "matchWidthOrHeight": 1, "sortingOrder": 2}],
         "children": [
            {"name": "Wipe", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Mask", "insets": [0, 0, 480, 0]}]},
            {"name": "Label", "components": [
                {"type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [600, 80]},
                {"type": "Text", "text": "Level 1", "fontSize": 48, "alignment": "upperLeft"}]}]}]})");
    World w({1920, 1080}, content.path());
    w.t.rt.scenes().setBuildList({"Ui"});
    ASSERT_NE(w.t.rt.scenes().loadNow("Ui"), nullptr);
    GameObject* wipe = w.t.rt.find("Canvas/Wipe");
    ASSERT_NE(wipe, nullptr);
    auto* mask = wipe->getComponent<Mask>();
    EXPECT_EQ(mask->insets, (Insets{0, 0, 480, 0}));
    // The anchors stretch the object over the whole 1920x1080 canvas, so around its centre it
    // spans -960 to 960 and -540 to 540. The right inset of 480 cuts the width from 1920 to 1440
    // and leaves the left and bottom edges where they were.
    EXPECT_EQ(mask->clipRectLocal(), (Rect{-960, -540, 1440, 1080}));
    // The copy goes under the same parent, and its fields must match what the file gave the
    // original.
    GameObject* copy = w.t.rt.instantiate(*wipe, wipe->parent());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getComponent<Mask>()->insets, mask->insets);
    EXPECT_EQ(copy->getComponent<RectTransform>()->anchorMax, Vec2(1, 1));

    // Values of the wrong shape: three insets instead of four, a word that is no alignment, and a
    // single number where a pair is needed.
    struct Bad {
        const char* component;
        const char* expected;
    } bad[] = {
        {R"({"type": "Mask", "insets": [1, 2, 3]})", "expected [left, bottom, right, top]"},
        {R"({"type": "Text", "alignment": "middle"})", "expected an alignment"},
        {R"({"type": "RectTransform", "pivot": 0.5})", "expected [x, y]"},
    };
    for (const auto& b : bad) {
        // A fresh directory and world for each case keep one failed load from affecting the next.
        TempDir c2;
        c2.write("scenes/Bad.json",
                 std::string(R"({"format": 1, "objects": [{"name": "X", "components": [)") +
                     b.component + "]}]}");
        World w2({1920, 1080}, c2.path());
        w2.t.rt.scenes().setBuildList({"Bad"});
        LogCapture log;
        EXPECT_EQ(w2.t.rt.scenes().loadNow("Bad"), nullptr);
        // Reason and place are looked for separately and the errors are not counted, so this is
        // looser than the binding cases above.
        EXPECT_TRUE(log.contains(b.expected, LogLevel::Error)) << b.component;
        EXPECT_TRUE(log.contains("scenes/Bad.json: object \"X\"", LogLevel::Error)) << b.component;
    }
}

}  // namespace
}  // namespace ui_test
