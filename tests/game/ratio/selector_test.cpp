// The ratio selector on the fixture level (marks "16", "8", "4", "2", "1" from left to right):
// which marks show, the steps up and down, dragging the handle with the pointer and letting go.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/ratio/ratio_level.h"

using ratio_test::Level;
using ratio_test::TraceRecorder;

namespace {

/// The fixture level with a chosen set of unlocked ratios, the current ratio and the selector
/// initialised from them.
struct Selector : Level {
    Selector(std::vector<int> unlocked, int current) {
        data().InitResolutonRatio(unlocked, current);
        selector().Init();
    }
    /// Where a mark is drawn, in window pixels.
    engine::Vec2 onScreen(int ratio) { return ui->worldToScreenPoint(mark(ratio).position()); }
    engine::Vec2 handleOnScreen() {
        return ui->worldToScreenPoint(
            selector().gameObject().getComponent<engine::RectTransform>()->position());
    }
    /// Presses the handle, drags it to a window x (same height) and lets go there.
    void drag(float x, bool release = true) {
        engine::Vec2 start = handleOnScreen();
        ui->pointerDown(start);
        ui->pointerMove({(start.x + x) / 2, start.y});
        ui->pointerMove({x, start.y});
        if (release) ui->pointerUp({x, start.y});
    }
};

TEST(SelectorInit, MarkOneShowsWhenUnlockedAndEveryOtherMarkWhileLocked) {
    Selector s({16, 4, 1}, 16);
    const std::pair<int, bool> shown[] = {{16, false}, {8, true}, {4, false}, {2, true}, {1, true}};
    for (auto [ratio, active] : shown)
        EXPECT_EQ(s.mark(ratio).gameObject().activeSelf(), active) << ratio;
    s.data().InitResolutonRatio({16}, 16);
    s.selector().Init();
    EXPECT_FALSE(s.mark(1).gameObject().activeSelf());
    EXPECT_TRUE(s.mark(4).gameObject().activeSelf());
}

TEST(SelectorInit, TheHandleStartsOnTheFirstMarkWhateverTheRatio) {
    Selector s({16, 8, 4}, 4);
    EXPECT_EQ(s.handleX(), s.mark(16).position().x);
    const float y = s.selector().gameObject().getComponent<engine::RectTransform>()->position().y;
    s.selector().setPosition("4");
    EXPECT_EQ(s.handleX(), s.mark(4).position().x);
    EXPECT_EQ(s.selector().gameObject().getComponent<engine::RectTransform>()->position().y, y);
}

struct StepCase {
    const char* label;
    std::vector<int> unlocked;
    int current;
    bool up;
    int expected;       // the ratio afterwards
    const char* sound;  // null: none
};
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.label;
}

class SelectorStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(SelectorStep, StepsToTheNearestSelectableMarkAndPlaysItsSound) {
    const StepCase& c = GetParam();
    Selector s(c.unlocked, c.current);
    s.selector().setPosition(std::to_string(c.current));
    TraceRecorder trace;
    if (c.up)
        s.selector().ScaleUp();
    else
        s.selector().ScaleDown();
    EXPECT_EQ(s.data().resolutionRatio, c.expected);
    EXPECT_EQ(s.handleX(), s.mark(c.expected).position().x);
    if (c.sound) {
        // The ratio is set (and every listener has run) before the sound plays.
        EXPECT_EQ(trace.lines.back(), std::string("sound key=") + c.sound + " kind=scene");
        EXPECT_EQ(trace.of("sound").size(), 1u);
        EXPECT_EQ(trace.of("ratio").size(), 1u);
    } else {
        EXPECT_TRUE(trace.lines.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectorStep,
    ::testing::Values(StepCase{"down from 8", {16, 8, 4}, 8, false, 4, "8"},
                      StepCase{"up from 8", {16, 8, 4}, 8, true, 16, "7"},
                      StepCase{"down at the last unlocked", {16, 8, 4}, 4, false, 4, nullptr},
                      StepCase{"up at the top", {16, 8, 4}, 16, true, 16, nullptr},
                      StepCase{"down skips a locked mark", {16, 4}, 16, false, 4, "8"},
                      StepCase{"up skips locked marks", {16, 2}, 2, true, 16, "7"},
                      StepCase{"down to the last mark", {16, 2, 1}, 2, false, 1, "8"},
                      StepCase{"up from the last mark", {16, 4, 1}, 1, true, 4, "7"}));

TEST(SelectorStepEdge, WithTheRatioOnNoMarkNothingHappens) {
    Selector s({16, 8, 4}, 16);
    auto& marks = s.selector().ScaleRectTransforms;
    marks.erase(marks.begin());  // a row without the mark of the current ratio
    TraceRecorder trace;
    s.selector().ScaleDown();
    s.selector().ScaleUp();
    EXPECT_EQ(s.data().resolutionRatio, 16);
    EXPECT_TRUE(trace.lines.empty());
}

// The frame a level loads (a restart after a death), a ratio key reaches the new selector
// before the new controller's first frame has set the level up: the ratio state is still the
// old level's, so the step is dropped and the level starts at its own ratio.
TEST(SelectorStepEdge, AStepBeforeTheLevelIsSetUpIsDropped) {
    Selector s({16, 8, 4, 2, 1}, 2);
    ASSERT_NE(s.rt().scenes().loadNow("RatioLevel"), nullptr);
    TraceRecorder trace;
    engine::LogCapture log;
    s.selector().ScaleDown();
    s.selector().ScaleUp();
    EXPECT_EQ(s.data().resolutionRatio, 2);
    EXPECT_TRUE(trace.of("ratio").empty());
    EXPECT_TRUE(trace.of("sound").empty());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    s.frames(1);
    EXPECT_EQ(s.data().resolutionRatio, s.controller().startResolutionRatio);
    EXPECT_EQ(s.activeMaps(), std::vector<int>{s.controller().startResolutionRatio});
}

TEST(SelectorDrag, TheHandleFollowsThePointerBetweenTheFirstAndTheNextToLastMark) {
    Selector s({16, 8, 4, 2, 1}, 16);
    const float between = (s.onScreen(8).x + s.onScreen(4).x) / 2 + 13;
    s.drag(between, false);
    EXPECT_EQ(s.handleX(), between);
    s.ui->pointerMove({s.onScreen(1).x + 300, s.handleOnScreen().y});
    EXPECT_EQ(s.handleX(), s.mark(2).position().x);  // held at the next-to-last mark
    s.ui->pointerMove({s.onScreen(16).x - 300, s.handleOnScreen().y});
    EXPECT_EQ(s.handleX(), s.mark(16).position().x);
    s.ui->pointerUp({s.onScreen(16).x - 300, s.handleOnScreen().y});
}

TEST(SelectorDrag, AReleasePastTheRangeEndsOnTheNextToLastMarkSoTheLastIsReachedByAStep) {
    Selector s({16, 8, 4, 2, 1}, 16);
    s.drag(s.onScreen(1).x + 100);
    EXPECT_EQ(s.data().resolutionRatio, 2);
    s.selector().ScaleDown();
    EXPECT_EQ(s.data().resolutionRatio, 1);
}

struct ReleaseCase {
    const char* label;
    std::vector<int> unlocked;
    int current;
    int nearMark;  // released at this mark's x ...
    int nextMark;  // ... moved this part of the way towards this one
    float fraction;
    int expected;
    const char* sound;
};
void PrintTo(const ReleaseCase& c, std::ostream* os) {
    *os << c.label;
}

class SelectorRelease : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(SelectorRelease, SnapsToTheNearestSelectableMarkPlaysItsSoundThenSetsTheRatio) {
    const ReleaseCase& c = GetParam();
    Selector s(c.unlocked, c.current);
    const float x = s.onScreen(c.nearMark).x +
                    (s.onScreen(c.nextMark).x - s.onScreen(c.nearMark).x) * c.fraction;
    TraceRecorder trace;
    s.drag(x);
    EXPECT_EQ(s.handleX(), s.mark(c.expected).position().x);
    EXPECT_EQ(s.data().resolutionRatio, c.expected);
    if (c.sound) {
        ASSERT_EQ(trace.lines.size(), 2u + trace.of("stem").size());
        // The release plays its sound before it sets the ratio.
        EXPECT_EQ(trace.lines.front(), std::string("sound key=") + c.sound + " kind=scene");
        EXPECT_EQ(trace.of("ratio").size(), 1u);
    } else {
        EXPECT_TRUE(trace.lines.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectorRelease,
    ::testing::Values(
        ReleaseCase{"near a lower ratio", {16, 8, 4}, 16, 8, 4, 0.3f, 8, "8"},
        ReleaseCase{"near a higher ratio", {16, 8, 4}, 4, 8, 16, 0.2f, 8, "7"},
        ReleaseCase{"on the current mark", {16, 8, 4}, 8, 8, 4, 0.1f, 8, nullptr},
        ReleaseCase{"halfway goes to the earlier mark", {16, 8, 4}, 16, 8, 4, 0.5f, 8, "8"},
        ReleaseCase{"a locked mark is passed over", {16, 4}, 16, 8, 4, 0.0f, 16, nullptr},
        ReleaseCase{"past a locked mark to the next", {16, 4}, 16, 8, 4, 0.1f, 4, "8"},
        ReleaseCase{"the last mark when it is nearest", {16, 1}, 16, 2, 1, 0.0f, 1, "8"}));

}  // namespace
