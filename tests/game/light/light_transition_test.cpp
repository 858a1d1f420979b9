// Light intensity transitions: initialisation and its conditions, the looping walks in both
// modes and from both ends, the one-shot walk and its end, stop and resume, and the breathing
// bloom.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BreathingLight.h"
#include "Light/LightTransition.h"
#include "Light/LightTransition2D.h"
#include "Light/NumberRange.h"
#include "engine/core/log.h"
#include "engine/render/bloom.h"
#include "engine/render/light.h"
#include "support/test_runtime.h"

using Tools::CommonLightTransition;
using Tools::LightTransition;
using Tools::LightTransition2D;

namespace {

using Begin = CommonLightTransition::BeginValueType;
using Mode = CommonLightTransition::LoopMode;

// Frames of 0.06 s: every wait of 0.05 s is over after exactly one frame, so one frame is one
// step of the transition.
constexpr double kStepFrame = 0.06;

/// A scene light driven by a LightTransition, set up and through its first frame.
struct LightWorld {
    // The defaults give a looping walk over 1 to 2 that starts at the minimum. Transition step and
    // time span stay at the component's own defaults, which at() relies on for its table.
    explicit LightWorld(bool loop = true, Mode mode = Mode::BeginToEnd, Begin begin = Begin::Min,
                        float min = 1, float max = 2) {
        auto* o = t.rt.createObject("Light");
        // The object stays inactive while its components are added and wired, so the transition
        // first becomes active with its light and limits already in place.
        o->setActive(false);
        light = o->addComponent<engine::SceneLight>();
        // 7 lies outside the default range 1 to 2, so a later reading of 1 or 2 proves that the
        // transition wrote it.
        light->intensity = 7;
        auto c = engine::Registry::instance().create("LightTransition");
        // The registry builds the component from its name, and the cast down to the concrete type
        // is unchecked: the name and the cast type must agree.
        transition = static_cast<LightTransition*>(o->addComponent(std::move(c)));
        transition->Light = light;
        transition->Loop = loop;
        transition->TheLoopMode = mode;
        transition->TransitionBeginValueType = begin;
        transition->IntensityMinValue = min;
        transition->IntensityMaxValue = max;
        o->setActive(true);
        // This frame performs the initialisation, so a constructed world already shows the start
        // value but is not yet walking.
        t.rt.runFrame(kStepFrame);
    }
    /// Runs n steps and returns the intensity after each.
    std::vector<float> steps(int n) {
        // The intensity before the first frame is not included. Tests that also want the value
        // written by StartTransition itself put it in front of this result.
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            t.rt.runFrame(kStepFrame);
            out.push_back(light->intensity);
        }
        return out;
    }
    // Owns the scene. The two raw pointers below are borrowed from it and are valid as long as
    // this world lives.
    testing_support::TestRuntime t;
    engine::SceneLight* light = nullptr;
    LightTransition* transition = nullptr;
};

/// The default table's values at these positions.
std::vector<float> at(const std::vector<int>& positions) {
    // Position 0 is 1.0 and position 10 is 2.0. Building the table with the same FloatRange call
    // yields the same rounded sums, which lets the tests compare floats for exact equality.
    const auto table = Tools::NumberRange::FloatRange(1, 2, 0.1f, true);
    std::vector<float> out;
    for (int p : positions) out.push_back(table[p]);
    return out;
}

TEST(LightTransition, InitialisesOnTheFirstFrameShowingTheStartValueAndWaitsForAStart) {
    for (Begin begin : {Begin::Min, Begin::Max}) {
        LightWorld w(true, Mode::BeginToEnd, begin);
        EXPECT_TRUE(w.transition->isInit);
        EXPECT_TRUE(w.transition->endTransition);
        // Ten sums from 1 to about 1.9, then the appended end 2. The eleventh sum lands just above
        // 2 and is left out.
        EXPECT_EQ(w.transition->changedValues.size(), 11u);
        EXPECT_EQ(w.light->intensity, begin == Begin::Min ? 1.0f : 2.0f);
        EXPECT_EQ(w.steps(3), std::vector<float>(3, w.light->intensity));
    }
}

TEST(LightTransition, BadParametersOrNoLightLeaveItInertAndQuiet) {
    struct Case {
        const char* what;
        float step, min, max, span;
        bool withLight;
    };
    const Case cases[] = {
        {"min equals max", 0.1f, 1, 1, 0.05f, true}, {"min above max", 0.1f, 3, 2, 0.05f, true},
        {"negative min", 0.1f, -1, 2, 0.05f, true},  {"zero step", 0, 1, 2, 0.05f, true},
        {"zero span", 0.1f, 1, 2, 0, true},          {"NaN step", NAN, 1, 2, 0.05f, true},
        {"no light", 0.1f, 1, 2, 0.05f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TestRuntime t;
        // Capturing starts before the components exist, so a message from setup would be caught as
        // well.
        engine::LogCapture log;
        auto* o = t.rt.createObject("Light");
        o->setActive(false);
        auto* light = o->addComponent<engine::SceneLight>();
        light->intensity = 7;
        auto* tr = static_cast<LightTransition*>(
            o->addComponent(engine::Registry::instance().create("LightTransition")));
        // The light component exists in every case and just the reference is dropped, so its
        // intensity of 7 can still be checked below.
        tr->Light = c.withLight ? light : nullptr;
        tr->IntensityStepValue = c.step;
        tr->IntensityMinValue = c.min;
        tr->IntensityMaxValue = c.max;
        tr->TransitionTimeSpan = c.span;
        o->setActive(true);
        t.frames(1);
        // A start after a failed initialisation must be harmless: no task is created and the light
        // keeps its 7.
        tr->StartTransition();
        t.frames(10);
        EXPECT_FALSE(tr->isInit);
        EXPECT_EQ(light->intensity, 7);
        EXPECT_EQ(t.rt.tasks().countFor(tr), 0);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(LightTransition, LoopingWalksInBothModesFromBothEnds) {
    struct Case {
        Mode mode;
        Begin begin;
        std::vector<int> positions;  // of the first 24 steps
    };
    // BeginToEnd has a period of 11 steps and jumps from the last position back to the first, so
    // 24 steps show two jumps. Pendulum has a period of 20 and shows each end once per turn (9,
    // 10, 9), so 24 steps cover both turns.
    const Case cases[] = {
        {Mode::BeginToEnd, Begin::Min, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9,  10, 0,
                                        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0,  1}},
        {Mode::BeginToEnd, Begin::Max, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,  10,
                                        9,  8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 9}},
        {Mode::Pendulum, Begin::Min, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9,
                                      8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2,  3}},
        {Mode::Pendulum, Begin::Max, {10, 9, 8, 7, 6, 5, 4, 3, 2,  1, 0, 1,
                                      2,  3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " begin " << int(c.begin));
        LightWorld w(true, c.mode, c.begin);
        w.transition->StartTransition();  // the first step runs at once
        // The value written by the start counts as step one; the 23 frames below complete the 24.
        std::vector<float> got{w.light->intensity};
        const auto more = w.steps(23);
        got.insert(got.end(), more.begin(), more.end());
        EXPECT_EQ(got, at(c.positions));
    }
}

TEST(LightTransition, StartTwiceRunsOneTaskAndStopThenStartGoesOnFromWhereItStopped) {
    LightWorld w(true, Mode::Pendulum);
    w.transition->StartTransition();
    w.transition->StartTransition();
    EXPECT_EQ(w.t.rt.tasks().countFor(w.transition), 1);
    w.steps(11);  // positions 1 .. 10, then 9
    EXPECT_EQ(w.light->intensity, at({9})[0]);
    w.transition->StopTransition();
    EXPECT_TRUE(w.transition->endTransition);
    // After the stop, five frames leave the light at position 9.
    EXPECT_EQ(w.steps(5), std::vector<float>(5, at({9})[0]));
    w.transition->StartTransition();
    // The restart writes at once. Position 8 shows that both the place and the direction outlived
    // the stop: a fresh walk would give position 0, a lost direction position 10.
    EXPECT_EQ(w.light->intensity, at({8})[0]);  // still swinging down
    EXPECT_EQ(w.steps(2), at({7, 6}));
}

TEST(LightTransition, OneShotFromMaxWritesEachValueOnceThenEndsTwoStepsLater) {
    LightWorld w(false, Mode::BeginToEnd, Begin::Max);
    w.transition->StartTransition();
    std::vector<float> got{w.light->intensity};
    // The start wrote position 10, and ten frames take it down to position 0.
    const auto rest = w.steps(10);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, at({10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // The last value is already showing, but the task needs two more frames before it reports the
    // end.
    EXPECT_FALSE(w.transition->endTransition);
    w.steps(1);  // notices the end of the table
    EXPECT_FALSE(w.transition->endTransition);
    EXPECT_EQ(w.t.rt.tasks().countFor(w.transition), 1);
    w.steps(1);  // and ends
    EXPECT_TRUE(w.transition->endTransition);
    EXPECT_EQ(w.t.rt.tasks().countFor(w.transition), 0);
    EXPECT_EQ(w.light->intensity, 1.0f);

    // A finished one-shot never runs again; the start only clears the flag.
    w.transition->StartTransition();
    w.steps(3);
    EXPECT_EQ(w.light->intensity, 1.0f);
    // The flag now reads false although no walk is running, so after a finished one-shot it does
    // not tell whether the transition is active.
    EXPECT_FALSE(w.transition->endTransition);
    w.transition->StartTransition();
    EXPECT_EQ(w.t.rt.tasks().countFor(w.transition), 0);
}

TEST(LightTransition, TheMissingLightWarningComesOncePerLoss) {
    LightWorld w;
    // Created after the world, so only lines from the direct ComponentLog calls below are counted.
    engine::LogCapture log;
    engine::SceneLight* light = w.transition->Light;
    w.transition->Light = nullptr;
    w.transition->ComponentLog();
    w.transition->ComponentLog();
    w.transition->Light = light;
    // This call with the light present re-arms the warning. The first loss logs once for two calls
    // and the second loss once more, hence two lines.
    w.transition->ComponentLog();
    w.transition->Light = nullptr;
    w.transition->ComponentLog();
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(log.lines()[0].text, "The component \"<color=orange><b>Light</b></color>\" is null.");
}

TEST(LightTransition2D, DrivesA2DLightTheSameWay) {
    testing_support::TestRuntime t;
    auto* o = t.rt.createObject("Light");
    o->setActive(false);
    auto* light = o->addComponent<engine::Light2D>();
    auto* tr = static_cast<LightTransition2D*>(
        o->addComponent(engine::Registry::instance().create("LightTransition2D")));
    tr->Light2D = light;
    tr->TheLoopMode = Mode::Pendulum;
    tr->IntensityMinValue = 0;
    tr->IntensityMaxValue = 1;
    // With step 0.5 the sums 0, 0.5 and 1 are all collected, since 1 is not above the end, and the
    // end is then appended again: four positions, the last two equal.
    tr->IntensityStepValue = 0.5f;
    o->setActive(true);
    t.rt.runFrame(kStepFrame);
    tr->StartTransition();
    std::vector<float> got{light->intensity};
    // The start shows position 0 and the six frames show positions 1, 2, 3, 2, 1, 0. Positions 2
    // and 3 both hold 1, which is why 1 appears three times in a row.
    for (int i = 0; i < 6; ++i) {
        t.rt.runFrame(kStepFrame);
        got.push_back(light->intensity);
    }
    // The table 0, 0.5, 1, 1 swung to and fro.
    EXPECT_EQ(got, (std::vector<float>{0, 0.5f, 1, 1, 1, 0.5f, 0}));
}

TEST(BreathingLight, RisesToPeaksAndSinksToTroughsByAHundredthPerFrame) {
    testing_support::TestRuntime t;
    auto* o = t.rt.createObject("Volume");
    auto* bloom = o->addComponent<engine::BloomVolume>();
    bloom->intensity = 1;
    auto* breath = static_cast<BreathingLight*>(
        o->addComponent(engine::Registry::instance().create("BreathingLight")));
    breath->minIntensity = 1;
    breath->maxIntensity = 2;
    std::vector<float> peaks, troughs;
    bool sawRise = false, sawFall = false;
    float last = bloom->intensity;
    for (int i = 0; i < 3000; ++i) {
        // The flags are read before the frame because a set flag means the coming frame draws a
        // new target. The target is then read after the frame, so each draw is recorded once.
        const bool drawPeak = breath->toEnd, drawTrough = breath->toStart;
        t.frames(1);
        if (drawPeak) peaks.push_back(breath->endIntensity);
        if (drawTrough) troughs.push_back(breath->startIntensity);
        const float d = bloom->intensity - last;
        // A frame either holds the intensity or moves it by 0.01. The tolerance absorbs the
        // rounding of subtracting two floats.
        EXPECT_TRUE(d == 0 || std::abs(std::abs(d) - 0.01f) < 1e-4) << d;
        // A bloom that stood still would pass the check above, so movement in both directions is
        // recorded separately.
        sawRise |= d > 0;
        sawFall |= d < 0;
        last = bloom->intensity;
    }
    EXPECT_TRUE(sawRise);
    EXPECT_TRUE(sawFall);
    // The widest swing, from 0.375 to 2, takes about 163 steps of 0.01, so 3000 frames leave ample
    // room for three peaks and three troughs.
    ASSERT_GE(peaks.size(), 3u);
    ASSERT_GE(troughs.size(), 3u);
    for (float p : peaks) {
        EXPECT_GE(p, 1.5f);
        EXPECT_LE(p, 2.0f);
    }
    // The trough range is given as 1 .. 0.375, first bound larger: drawn between the two.
    for (float v : troughs) {
        EXPECT_GE(v, 0.375f);
        EXPECT_LE(v, 1.0f);
    }
}

}  // namespace
