/*
 * Drives a slider by simulated pointer input and by direct sets, and checks its value, who hears
 * of it and where its handle and fill end up. A new value is seen twice: through a subscription
 * that fills heard, and through a binding by component and operation name that fills the
 * recorder's calls.
 */
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/ui_test_world.h"

namespace ui_test {
namespace {

/// A 400-wide slider at the screen centre: track 760..1160 in window x, with a handle in a
/// slide area and a fill.
struct SliderWorld : World {
    Slider* slider;
    Recorder* target;
    std::vector<float> heard;
    SliderWorld() {
        RectTransform* root = rect("Volume", {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 40});
        addRegistered<Image>(root->gameObject(), "Image");
        RectTransform* area = rect("Handle Slide Area", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {.5f, .5f},
                                   &root->gameObject());
        RectTransform* handle =
            rect("Handle", {0, 0}, {0, 1}, {0, 0}, {20, 0}, {.5f, .5f}, &area->gameObject());
        RectTransform* fill =
            rect("Fill", {0, 0}, {0, 1}, {0, 0}, {0, 0}, {.5f, .5f}, &root->gameObject());
        slider = addRegistered<Slider>(root->gameObject(), "Slider");
        slider->handleRect = handle;
        slider->fillRect = fill;
        target = addRegistered<Recorder>(*t.rt.createObject("Target"), "UiTestRecorder");
        slider->onValueChanged.push_back({target->gameObject(), "UiTestRecorder", "Volume"});
        // The lambda holds this, so the world must stay where it was built; a copy would go on
        // filling the first one's heard.
        slider->valueChanged.subscribe([this](void*, const float& v) { heard.push_back(v); });
    }
};

TEST(Sliders, PressAndDragSetTheValueAndNotify) {
    SliderWorld w;
    w.ui->pointerDown({860, 540});  // a quarter along the track
    EXPECT_FLOAT_EQ(w.slider->value, 0.25f);
    w.ui->pointerMove({1060, 545});
    EXPECT_FLOAT_EQ(w.slider->value, 0.75f);
    w.ui->pointerMove({1500, 545});  // beyond the end: clamped
    w.ui->pointerUp({1500, 545});
    EXPECT_FLOAT_EQ(w.slider->value, 1.0f);
    EXPECT_EQ(w.heard, (std::vector<float>{0.25f, 0.75f, 1.0f}));
    EXPECT_EQ(w.target->calls,
              (std::vector<std::string>{"Volume:0.250000", "Volume:0.750000", "Volume:1.000000"}));
    // The handle and the fill follow the value.
    EXPECT_FLOAT_EQ(w.slider->handleRect->anchorMin.x, 1.0f);
    EXPECT_FLOAT_EQ(w.slider->fillRect->anchorMax.x, 1.0f);
    // At value 1 the handle's anchor lies at the track's right end: 760 + 1 * 400 = 1160.
    EXPECT_NEAR(w.slider->handleRect->position().x, 1160, 1e-3f);
}

TEST(Sliders, RangeWholeNumbersAndQuietSets) {
    struct Case {
        float min, max;
        bool whole;
        float set;
        float expected;
    } cases[] = {{0, 10, true, 3.4f, 3},
                 {0, 10, true, 3.6f, 4},
                 {-1, 1, false, 5, 1},
                 {-1, 1, false, -0.5f, -0.5f},
                 {5, 5, false, 7, 5}};
    for (const auto& c : cases) {
        SliderWorld w;
        w.slider->minValue = c.min;
        w.slider->maxValue = c.max;
        w.slider->wholeNumbers = c.whole;
        // Starting quietly at the minimum leaves the count below to setValue alone: one
        // notification if the result differs from the minimum, none for the range 5..5, where 7 is
        // clamped back to 5.
        w.slider->setValueWithoutNotify(c.min);
        w.slider->setValue(c.set);
        EXPECT_FLOAT_EQ(w.slider->value, c.expected) << c.set;
        EXPECT_EQ(w.heard.size(), c.expected == c.min ? 0u : 1u) << "no change, no notification";
    }
    SliderWorld w;
    w.slider->setValueWithoutNotify(0.5f);
    w.slider->setValue(0.5f);
    EXPECT_TRUE(w.heard.empty());
    EXPECT_FLOAT_EQ(w.slider->fillRect->anchorMax.x, 0.5f);
    w.slider->interactable = false;
    // With the slider enabled this point would give (1100 - 760) / 400 = 0.85, so a value still at
    // 0.5 shows that the press was ignored.
    w.ui->pointerDown({1100, 540});
    EXPECT_FLOAT_EQ(w.slider->value, 0.5f);
}

}  // namespace
}  // namespace ui_test
