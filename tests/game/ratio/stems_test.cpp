// The music follows the ratio: the stems' mute flags per ratio, set before any listener runs.
#include <gtest/gtest.h>

#include "game/ratio/ratio_level.h"

using ratio_test::Level;
using ratio_test::TraceRecorder;

namespace {

// One flag for each stem, true when it is muted. The defaulted == and PrintTo let a failed
// EXPECT_EQ show all four flags by name.
struct Mutes {
    bool x16, x8, x4, x2;
    bool operator==(const Mutes&) const = default;
};
void PrintTo(const Mutes& m, std::ostream* os) {
    *os << "{x16 " << m.x16 << ", x8 " << m.x8 << ", x4 " << m.x4 << ", x2 " << m.x2 << "}";
}
Mutes mutes(SoundManager& s) {
    return {s.x16->mute(), s.x8->mute(), s.x4->mute(), s.x2->mute()};
}

struct StemCase {
    int from, to;
    Mutes expected;
};

TEST(RatioStems, TheHigherTheRatioTheMoreStemsSoundAndRatioOneKeepsTheFlagsBefore) {
    // A stem is muted while its number is above the current ratio, so 8 to 4 mutes x16 and x8.
    // Ratio 1 changes no flag: 8 to 1 still has only x16 muted, as ratio 8 left it.
    const StemCase cases[] = {
        {16, 8, {true, false, false, false}},  {8, 4, {true, true, false, false}},
        {4, 2, {true, true, true, false}},     {2, 16, {false, false, false, false}},
        {2, 1, {true, true, true, false}},     {8, 1, {true, false, false, false}},
        {16, 1, {false, false, false, false}}, {1, 4, {true, true, false, false}},
    };
    // One level serves all cases, so InitResolutonRatio must itself set the flags for `from`.
    // Otherwise 8 to 1 would still show x8 and x4 muted from the 2 to 1 case before it.
    Level level;
    for (const StemCase& c : cases) {
        level.data().InitResolutonRatio({16, 8, 4, 2, 1}, c.from);
        level.data().SetResolutionRatio(c.to);
        EXPECT_EQ(mutes(level.sound()), c.expected) << c.from << " -> " << c.to;
    }
}

TEST(RatioStems, StemsAreSetBeforeTheListenersRunAndAStemEventMarksEachChange) {
    Level level;
    level.data().InitResolutonRatio({16, 8, 4, 2, 1}, 16);
    TraceRecorder trace;
    // Starts all false, so the check below also fails if the listener never runs.
    Mutes seen{};
    auto sub = level.data().ResolutionRatioChangedEvent.subscribe(
        [&](void*, const ResolutionRatioChangedEventArgs&) { seen = mutes(level.sound()); });
    level.data().SetResolutionRatio(4);
    EXPECT_EQ(seen, (Mutes{true, true, false, false}));
    // From 16 to 4 only x16 and x8 change; x4 and x2 stay unmuted and leave no stem line.
    EXPECT_EQ(trace.of("stem"),
              (std::vector<std::string>{"stem name=x16 muted=true", "stem name=x8 muted=true"}));
    level.data().ResolutionRatioChangedEvent.unsubscribe(sub);
}

TEST(RatioStems, SettingTheCurrentRatioAgainTouchesNoStem) {
    Level level;
    level.data().InitResolutonRatio({16, 8}, 8);
    // Ratio 8 had muted x16. If setting 8 again reapplied the flags, x16 would be muted once more.
    level.sound().ReleaseMuteSound(16);  // a flag the ratio did not set
    TraceRecorder trace;
    level.data().SetResolutionRatio(8);
    EXPECT_FALSE(level.sound().x16->mute());
    EXPECT_TRUE(trace.lines.empty());
}

TEST(RatioStems, MutingNeitherStopsNorRewindsTheStems) {
    Level level;
    level.frames(10);  // the level's music has started the stems
    ASSERT_TRUE(level.sound().x16->isPlaying());
    const double before = level.sound().x16->time();
    level.data().InitResolutonRatio({16, 8, 4, 2, 1}, 16);
    level.data().SetResolutionRatio(2);
    // Playback has to advance a frame for time() to pass `before`.
    level.frames(1);
    for (auto* stem : {level.sound().x16, level.sound().x8, level.sound().x4, level.sound().x2}) {
        EXPECT_TRUE(stem->isPlaying());
        EXPECT_GT(stem->time(), before);
        // At ratio 2 x2 is the one stem left sounding, so the muted three are compared with it.
        EXPECT_EQ(stem->timeSamples(), level.sound().x2->timeSamples());  // still in step
    }
}

}  // namespace
