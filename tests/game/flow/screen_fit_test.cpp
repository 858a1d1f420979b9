// Fitting the interface and its background to the canvas width: the worked examples for
// narrow and wide canvases, the groups left alone, a child at x 0 ending the adaptation, the
// exact 1920-pixel screen, and the background's rounded ratio.
#include <gtest/gtest.h>

#include <memory>

#include "BGSelfAdaption.h"
#include "UISelfAdaption.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/flow/flow_world.h"

using flow_test::FlowWorld;

namespace {

/// An interface root W canvas units wide on a screen of that many pixels (or another width).
struct FitWorld : FlowWorld {
    // Leaving screenWidth at 0 makes the screen as many pixels wide as the canvas. A test passes
    // both only when the two widths must differ.
    explicit FitWorld(float W, float screenWidth = 0) {
        auto& ui = rt.addService(std::make_unique<engine::UISystem>(rt));
        ui.setScreenSize({screenWidth > 0 ? screenWidth : W, 1080});
        root = rt.createObject("Interface");
        root->setActive(false);  // adapted on its first frame, once everything is in place
        rect(*root, W, 0);
        add<UISelfAdaption>(*root, "UISelfAdaption");
    }
    // The y of 7 is a marker: a test can check that fitting changed x and left y as it was.
    engine::RectTransform* rect(engine::GameObject& o, float w, float x) {
        auto* r = add<engine::RectTransform>(o, "RectTransform");
        r->sizeDelta = {w, 100};
        r->anchoredPosition = {x, 7};
        return r;
    }
    /// A child of the root (or of another child) of width w at anchored x.
    engine::RectTransform* child(const char* name, float w, float x,
                                 engine::GameObject* parent = nullptr) {
        // Without a parent the object goes under the root. Tests that speak of children before or
        // after another rely on the order of these calls.
        engine::GameObject* o = rt.createObject(name, parent ? parent : root);
        return rect(*o, w, x);
    }
    // Call this last. The root is inactive until here, so children added earlier are all present
    // when the first frame adapts them.
    void run() {
        root->setActive(true);
        frames(1);
    }
    engine::GameObject* root = nullptr;
};

TEST(UISelfAdaption, NarrowCanvasMovesEdgeGroupsByTheShrinkAndTheWidthDifferenceAndScalesThem) {
    FitWorld w(1600);  // k = 1600 / 1920 = 5/6
    auto* right = w.child("Right", 200, 100);
    auto* left = w.child("Left", 200, -100);
    auto* bg = w.child("BackGround", 200, 100);
    auto* keep = w.child("ScaleAdaption", 200, 100);
    w.run();
    // 100 + 200 * (1 - 5/6) * 0.5 = 116.67, then + (1600 - 1920) * 0.5 = -43.33.
    EXPECT_FLOAT_EQ(right->anchoredPosition.x, 100.0f + 200.0f / 12.0f - 160.0f);
    // The left group is worked out as a mirror image: its distance of 100 becomes -43.33 and the
    // sign is put back, so it ends at +43.33, across the centre.
    EXPECT_FLOAT_EQ(left->anchoredPosition.x, -(100.0f + 200.0f / 12.0f - 160.0f));
    EXPECT_EQ(right->anchoredPosition.y, 7);
    const float k = 1600.0f / 1920.0f;
    // Scaling sets z to 0 as well as multiplying x and y by k, while a group left alone keeps 1,
    // 1, 1.
    EXPECT_EQ(right->transform().localScale(), (engine::Vec3{k, k, 0}));
    EXPECT_EQ(bg->anchoredPosition.x, 100);
    EXPECT_EQ(keep->anchoredPosition.x, 100);
    EXPECT_EQ(bg->transform().localScale(), (engine::Vec3{1, 1, 1}));
}

TEST(UISelfAdaption, WideCanvasMovesEdgeGroupsAndMidChildrenWithoutScaling) {
    FitWorld w(2400);
    auto* left = w.child("Left", 200, -300);
    auto* mid = w.child("MidAdaption", 800, 0);
    auto* midRight = w.child("A", 200, 500, &mid->gameObject());
    auto* midLeft = w.child("B", 200, -500, &mid->gameObject());
    w.run();
    // Half the width difference, (2400 - 1920) * 0.5 = 240, is added outwards to 300. The shrink
    // term of the narrow case plays no part here.
    EXPECT_FLOAT_EQ(left->anchoredPosition.x, -540);
    // 500 + |500 + 100| / 480 * 0.5 and its mirror image.
    EXPECT_FLOAT_EQ(midRight->anchoredPosition.x, 500.625f);
    // The divisor 480 is 2400 - 1920, so each child moves outwards by 600 / 480 * 0.5 = 0.625.
    EXPECT_FLOAT_EQ(midLeft->anchoredPosition.x, -500.625f);
    // The group itself sits at x 0, yet its children are still moved: this name is exempt from the
    // rule that an x of 0 ends the adaptation.
    EXPECT_EQ(mid->anchoredPosition.x, 0);
    EXPECT_EQ(left->transform().localScale(), (engine::Vec3{1, 1, 1}));
    EXPECT_EQ(mid->transform().localScale(), (engine::Vec3{1, 1, 1}));
}

TEST(UISelfAdaption, NarrowMidGroupMovesEachChildTwiceAndScalesTheGroup) {
    FitWorld w(1600);
    auto* mid = w.child("MidAdaption", 800, 0);
    auto* g = w.child("A", 200, 100, &mid->gameObject());
    w.run();
    // 100 + 200 * 0.2 * 0.5 = 120, then 120 + |120 + 100| / (1600 - 1920) * 0.5.
    const float first = 100.0f + 200.0f * 1.0f * (1.0f - 1600.0f / 1920.0f) * 0.5f;
    // In numbers, first is about 116.67 and the second move is 216.67 / -320 * 0.5, about -0.34,
    // so the child ends near 116.33. The divisor is negative on a narrow canvas, which turns the
    // second move inwards.
    EXPECT_FLOAT_EQ(g->anchoredPosition.x, first + std::abs(first + 100.0f) / -320.0f * 0.5f);
    EXPECT_EQ(mid->anchoredPosition.x, 0);
    EXPECT_EQ(mid->transform().localScale(), (engine::Vec3{1600.0f / 1920, 1600.0f / 1920, 0}));
}

TEST(UISelfAdaption, AChildAtXZeroEndsTheAdaptationForItselfAndEverythingAfterIt) {
    struct Case {
        float W;
        bool inMid;
    };
    // Narrow and wide canvases are each tried with the zero child directly under the root and
    // inside the middle group.
    for (const Case& c :
         {Case{1600, false}, Case{2400, false}, Case{1600, true}, Case{2400, true}}) {
        SCOPED_TRACE(std::to_string(c.W) + (c.inMid ? " in MidAdaption" : ""));
        FitWorld w(c.W);
        // Made first, this child must still move (to about 156.67 at 1600, to 540 at 2400), which
        // proves that the adaptation ran and then stopped, and did not merely fail to start.
        auto* before = w.child("Before", 200, 300);
        const float beforeDesigned = 300;
        engine::RectTransform* mid = c.inMid ? w.child("MidAdaption", 800, 0) : nullptr;
        // A null parent makes child() fall back to the root, so the same lines build both layouts.
        engine::GameObject* parent = mid ? &mid->gameObject() : nullptr;
        auto* centred = w.child("Centred", 200, 0, parent);
        auto* laterInGroup = w.child("Later", 200, 400, parent);
        auto* afterRoot = w.child("After", 200, -300);
        w.run();
        EXPECT_NE(before->anchoredPosition.x, beforeDesigned);
        EXPECT_EQ(centred->anchoredPosition.x, 0);
        EXPECT_EQ(laterInGroup->anchoredPosition.x, 400);
        EXPECT_EQ(afterRoot->anchoredPosition.x, -300);
        EXPECT_EQ(afterRoot->transform().localScale(), (engine::Vec3{1, 1, 1}));
        if (mid) {
            // On the narrow canvas this group would otherwise be scaled by 1600 / 1920. Stopping
            // at its child skips that too.
            EXPECT_EQ(mid->transform().localScale(), (engine::Vec3{1, 1, 1}));
        }
    }
}

TEST(UISelfAdaption, AScreenExactly1920WideOrACanvasOf1920ChangesNothing) {
    struct Case {
        float W, screen;
    };
    // Each case stops the change on its own. A 2400 canvas would push the group from 100 to 340
    // were the screen not exactly 1920 pixels wide. With a 1920 canvas the ratio is 1 and the
    // width difference 0, whatever the screen.
    for (const Case& c : {Case{2400, 1920}, Case{1920, 2560}}) {
        FitWorld w(c.W, c.screen);
        auto* right = w.child("Right", 200, 100);
        w.run();
        EXPECT_EQ(right->anchoredPosition.x, 100);
        EXPECT_EQ(right->transform().localScale(), (engine::Vec3{1, 1, 1}));
    }
}

TEST(BGSelfAdaption, ScalesItsOwnObjectByTheRoundedRatioOrTheParentByTheExactOne) {
    FlowWorld w;
    engine::GameObject* canvas = w.rt.createObject("Canvas");
    auto* canvasRect = w.add<engine::RectTransform>(*canvas, "RectTransform");
    canvasRect->sizeDelta = {2560, 1080};

    engine::GameObject* own = w.rt.createObject("Background");
    // Kept inactive until the fields below are set, so the first frame already finds the canvas to
    // measure.
    own->setActive(false);
    own->transform.setLocalScale({2, 3, 5});
    auto* a = w.add<BGSelfAdaption>(*own, "BGSelfAdaption");
    a->CanvasRectTransform = canvasRect;

    engine::GameObject* viaParent = w.rt.createObject("Background2");
    viaParent->setActive(false);
    engine::GameObject* parent = w.rt.createObject("Holder");
    parent->transform.setLocalScale({2, 3, 5});
    auto* parentRect = w.add<engine::RectTransform>(*parent, "RectTransform");
    auto* b = w.add<BGSelfAdaption>(*viaParent, "BGSelfAdaption");
    b->CanvasRectTransform = canvasRect;
    // Setting this field is what redirects the scaling to the holder. The two objects are not
    // linked in the hierarchy.
    b->parentRectTransform = parentRect;

    own->setActive(true);
    viaParent->setActive(true);
    w.frames(1);
    // 2560 / 1920 is rounded to 1.333, so x becomes 2.666. The y of 3 is kept and z is set to 1,
    // whatever it was.
    EXPECT_EQ(own->transform.localScale(), (engine::Vec3{2 * 1.333f, 3, 1}));
    // Here the ratio is unrounded, so x is about 2.6667, and z becomes 0 instead of 1. The exact
    // comparison tells the two ratios apart.
    EXPECT_EQ(parent->transform.localScale(), (engine::Vec3{2 * 2560.0f / 1920.0f, 3, 0}));
    EXPECT_EQ(viaParent->transform.localScale(), (engine::Vec3{1, 1, 1}));
}

}  // namespace
