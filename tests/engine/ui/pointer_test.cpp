/*
 * These tests check which object a pointer reaches and what it is then told. Input comes in by two
 * routes: replay lines go through the InputSystem and take effect in a frame, while other tests
 * call the UI's pointer methods or raycast() directly and read the result at once. Probe logs raw
 * notifications for the press and drag tests, and Recorder receives the calls that buttons make.
 * The mask tests need only raycasts, since a clipped image cannot be hit.
 */
#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/mask.h"
#include "tests/engine/ui/ui_test_world.h"

namespace ui_test {
namespace {

/// Notes every pointer notification with the world point it maps to on its own rectangle.
class Probe : public Component, public PointerHandler {
  public:
    // This mask decides which notifications the object takes. Enter and exit are left out because
    // Probe has no handlers for them, and a test can narrow the mask so that an ancestor receives
    // the rest.
    std::uint32_t kinds = kAllPointerEvents & ~(kPointerEnter | kPointerExit);
    std::vector<std::string> log;
    std::vector<Vec2> points;
    std::uint32_t pointerEvents() const override { return kinds; }
    void note(const char* what, const PointerEvent& e) {
        log.push_back(what);
        Vec3 p;
        // A point is stored only when the conversion succeeds, so log and points share indices
        // only while the probe's rectangle lies on a canvas.
        if (UISystem::screenToWorldPointInRectangle(*gameObject().getComponent<RectTransform>(),
                                                    e.position, e.camera, p))
            points.push_back(p.xy());
    }
    void onPointerDown(const PointerEvent& e) override { note("down", e); }
    void onPointerUp(const PointerEvent& e) override { note("up", e); }
    void onPointerClick(const PointerEvent& e) override { note("click", e); }
    void onBeginDrag(const PointerEvent& e) override { note("begin", e); }
    void onDrag(const PointerEvent& e) override { note("drag", e); }
    void onEndDrag(const PointerEvent& e) override { note("end", e); }
};

struct PointerWorld : World {
    InputSystem* input;
    PointerWorld() { input = &t.rt.addService(std::make_unique<InputSystem>(t.rt)); }
    /// One replay line: applied in the next frame's input phase.
    void line(PointerPhase phase, float x, float y) {
        input->injectPointer(phase, x, y);
        t.frames(1);
    }
};

using Log = std::vector<std::string>;

TEST(PointerEvents, AReplayedDragFiresBeginDragAndEndWithWorldPoints) {
    PointerWorld w;
    Image* handle = w.image("Handle", {0, 0}, {100, 100});
    auto* probe = handle->gameObject().addComponent<Probe>();
    w.line(PointerPhase::Down, 960, 540);
    // This 40 pixel move passes the drag threshold, so it alone fires both begin and drag; the
    // next move adds just a drag.
    w.line(PointerPhase::Move, 1000, 540);
    w.line(PointerPhase::Move, 1100, 600);
    w.line(PointerPhase::Up, 1100, 600);
    // The handle covers x 910..1010, so the release at 1100 is off it. It still gets the drags, up
    // and end, but no click.
    EXPECT_EQ(probe->log, (Log{"down", "begin", "drag", "drag", "up", "end"}));
    ASSERT_EQ(probe->points.size(), 6u);
    EXPECT_EQ(probe->points[0], Vec2(960, 540));
    EXPECT_EQ(probe->points[1], Vec2(1000, 540));  // begin at the move that crossed the threshold
    EXPECT_EQ(probe->points[3], Vec2(1100, 480));  // window y down, world y up
    EXPECT_EQ(probe->points[5], Vec2(1100, 480));
    EXPECT_FALSE(w.ui->isPointerHeld());
}

TEST(PointerEvents, SmallMovesStayAClickAndAZeroThresholdDragsAtOnce) {
    PointerWorld w;
    auto* probe = w.image("Handle", {0, 0}, {100, 100})->gameObject().addComponent<Probe>();
    w.line(PointerPhase::Down, 960, 540);
    // The distance is sqrt(3*3 + 1*1), about 3.2 pixels.
    w.line(PointerPhase::Move, 963, 541);  // under the threshold of 5 pixels
    w.line(PointerPhase::Up, 963, 541);
    EXPECT_EQ(probe->log, (Log{"down", "up", "click"}));
    probe->log.clear();
    w.ui->setDragThreshold(0);
    w.line(PointerPhase::Down, 960, 540);
    w.line(PointerPhase::Up, 960, 540);
    // No Move line was sent, yet a distance of zero meets a threshold of zero, so the drag starts
    // anyway. The click still comes, between up and end, because the release is over the handle.
    EXPECT_EQ(probe->log, (Log{"down", "begin", "drag", "up", "click", "end"}));
}

TEST(PointerEvents, NotificationsGoToTheNearestAncestorThatTakesThem) {
    PointerWorld w;
    // The row has no image of its own, so the press lands on the knob. Drag notifications climb
    // from there to the row because the knob's probe takes only presses.
    RectTransform* row = w.rect("Row", {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 100});
    auto* dragger = row->gameObject().addComponent<Probe>();
    dragger->kinds = kDragEvents;
    Image* knob = w.image("Knob", {0, 0}, {50, 50}, &row->gameObject());
    auto* presser = knob->gameObject().addComponent<Probe>();
    presser->kinds = kPressEvents;
    w.line(PointerPhase::Down, 960, 540);
    w.line(PointerPhase::Move, 990, 540);
    w.line(PointerPhase::Up, 990, 540);
    EXPECT_EQ(presser->log, (Log{"down", "up"}));  // the drag on the row cancelled the click
    EXPECT_EQ(dragger->log, (Log{"begin", "drag", "end"}));
}

TEST(PointerEvents, TheTopMostRaycastTargetTakesThePress) {
    struct Case {
        bool topIsTarget;
        bool topActive;
        const char* expectedHit;
    } cases[] = {{true, true, "Top"}, {false, true, "Bottom"}, {true, false, "Bottom"}};
    for (const auto& c : cases) {
        World w;
        w.image("Bottom", {0, 0}, {200, 200});
        Image* top = w.image("Top", {50, 0}, {200, 200});
        top->raycastTarget = c.topIsTarget;
        top->gameObject().setActive(c.topActive);
        // Bottom covers x 860..1060 and Top 910..1110, so 1000 lies in both and 1500 in neither.
        // An image that is inactive or no raycast target lets the hit through to the one below.
        GameObject* hit = w.ui->raycast({1000, 540});
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->name, c.expectedHit);
        EXPECT_EQ(w.ui->raycast({1500, 540}), nullptr);
    }
}

TEST(PointerEvents, AHigherSortingOrderCanvasIsOnTop) {
    World w;
    w.image("Low", {0, 0}, {200, 200});
    auto* overlay = addRegistered<Canvas>(*w.t.rt.createObject("Overlay"), "Canvas");
    overlay->sortingOrder = 5;
    w.image("High", {0, 0}, {200, 200}, &overlay->gameObject());
    w.canvas->sortingOrder = 1;
    // No frame runs between these changes, so each raycast has to use the sorting orders as they
    // are at that moment.
    EXPECT_EQ(w.ui->raycast({960, 540})->name, "High");
    overlay->sortingOrder = 0;
    EXPECT_EQ(w.ui->raycast({960, 540})->name, "Low");
    overlay->sortingOrder = 1;  // the same order: the later canvas in the scene is on top
    EXPECT_EQ(w.ui->raycast({960, 540})->name, "High");
    // Negative orders are valid too, and a tie between them is settled by the same scene order
    // rule.
    overlay->sortingOrder = -3;
    w.canvas->sortingOrder = -3;
    EXPECT_EQ(w.ui->raycast({960, 540})->name, "High");
}

TEST(Buttons, AClickIsAReleaseOverTheButtonThatTookThePress) {
    struct Case {
        // The button covers x 810..1110 and y 490..590. The first release is about 11 pixels from
        // the press, more than the default drag threshold, and still counts as a click.
        Vec2 down, up;
        bool interactable;
        int clicks;
    } cases[] = {
        {{960, 540}, {970, 545}, true, 1},   // released over it
        {{960, 540}, {1500, 540}, true, 0},  // dragged off before the release
        {{1500, 540}, {960, 540}, true, 0},  // pressed elsewhere
        {{960, 540}, {960, 540}, false, 0},  // not interactable
    };
    for (const auto& c : cases) {
        PointerWorld w;
        Image* img = w.image("Start", {0, 0}, {300, 100});
        auto* target = addRegistered<Recorder>(*w.t.rt.createObject("Target"), "UiTestRecorder");
        auto* button = addRegistered<Button>(img->gameObject(), "Button");
        button->interactable = c.interactable;
        // This entry finds its receiver by component name and method name, which is why the
        // recorder is added under a registered name. The subscription below is the route for code,
        // and both must fire equally often.
        button->onClick.push_back(
            {target->gameObject(), "UiTestRecorder", "Take", OpArg::ofInt(7)});
        int handled = 0;
        button->clicked.subscribe([&](void*, const Button::ClickArgs&) { ++handled; });
        w.line(PointerPhase::Down, c.down.x, c.down.y);
        w.line(PointerPhase::Up, c.up.x, c.up.y);
        EXPECT_EQ(handled, c.clicks) << c.down.x << " -> " << c.up.x;
        EXPECT_EQ(target->calls.size(), static_cast<std::size_t>(c.clicks));
        // The recorder's list is expected to be empty in the cases without a click, so its first
        // entry is read only when there is one.
        if (c.clicks) {
            EXPECT_EQ(target->calls[0], "Take:7");
        }
    }
}

TEST(Buttons, TintFollowsHoverPressAndInteractable) {
    World w;
    Image* img = w.image("B", {0, 0}, {300, 100});
    auto* b = addRegistered<Button>(img->gameObject(), "Button");
    // The button tints its image as soon as it is added, before any pointer event or frame.
    EXPECT_EQ(img->tint, b->normalColor);
    w.ui->pointerMove({960, 540});
    EXPECT_EQ(img->tint, b->highlightedColor);
    w.ui->pointerDown({960, 540});
    EXPECT_EQ(img->tint, b->pressedColor);
    w.ui->pointerUp({960, 540});
    // The pointer still rests on the button after the release, so the tint returns to the
    // highlighted colour and not the normal one.
    EXPECT_EQ(img->tint, b->highlightedColor);
    w.ui->pointerMove({10, 10});
    EXPECT_EQ(img->tint, b->normalColor);
    b->setInteractable(false);
    EXPECT_EQ(img->tint, b->disabledColor);
    // The tint also carries into the colour used for drawing, so a disabled button takes on the
    // alpha of its disabled colour.
    EXPECT_EQ(img->drawColor().a, b->disabledColor.a);
}

TEST(Masks, InsetsClipTheChildrensPointerHits) {
    struct Case {
        // The mask covers x 760..1160. The first inset moves the left edge and the third the right
        // edge, so a left inset of 100 leaves 860..1160: 820 misses and 880 hits. Insets of 300 on
        // both sides put the left edge at 1060 and the right at 860, which leaves nothing.
        Insets insets;
        float x;               // window x at the centre row
        const char* expected;  // name hit, or "" for nothing
    } cases[] = {
        {{0, 0, 0, 0}, 900, "Picture"},
        {{0, 0, 300, 0}, 800, "Picture"},  // visible part: 760..860
        {{0, 0, 300, 0}, 900, ""},         // inside the picture, outside the inset rectangle
        {{100, 0, 0, 0}, 820, ""},
        {{100, 0, 0, 0}, 880, "Picture"},
        {{300, 0, 300, 0}, 960, ""},         // insets that cross leave nothing
        {{0, 0, -100, 0}, 1100, "Picture"},  // negative insets grow the mask
    };
    for (const auto& c : cases) {
        World w;
        // The mask has no image here, so a clipped picture leaves nothing else to hit.
        RectTransform* maskRect = w.rect("Mask", {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 400});
        auto* mask = addRegistered<Mask>(maskRect->gameObject(), "Mask");
        mask->insets = c.insets;
        w.image("Picture", {0, 0}, {400, 400}, &maskRect->gameObject());
        GameObject* hit = w.ui->raycast({c.x, 540});
        // A null hit becomes an empty string to match the table's entry for nothing.
        EXPECT_EQ(hit ? hit->name : std::string(), c.expected)
            << "insets " << c.insets.left << "," << c.insets.right << " at " << c.x;
    }
}

TEST(Masks, TheMasksOwnImageIsNotClippedAndNestedMasksIntersect) {
    World w;
    Image* frame = w.image("Frame", {0, 0}, {400, 400});
    addRegistered<Mask>(frame->gameObject(), "Mask")->insets = {0, 0, 300, 0};  // 760..860
    // The inner mask has no image either, so it can never be the hit itself. Its range 810..1160
    // and the frame's 760..860 leave the picture only 810..860, while the frame's own image can
    // still be hit across its full 760..1160.
    RectTransform* inner = w.rect("Inner", {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 400}, {.5f, .5f},
                                  &frame->gameObject());
    addRegistered<Mask>(inner->gameObject(), "Mask")->insets = {50, 0, 0, 0};  // 810..1160
    w.image("Picture", {0, 0}, {400, 400}, &inner->gameObject());
    EXPECT_EQ(w.ui->raycast({900, 540})->name, "Frame");    // clipped child, the frame itself
    EXPECT_EQ(w.ui->raycast({780, 540})->name, "Frame");    // outside the inner mask
    EXPECT_EQ(w.ui->raycast({830, 540})->name, "Picture");  // inside both
}

}  // namespace
}  // namespace ui_test
