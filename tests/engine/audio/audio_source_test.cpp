/*
 * Tests AudioSource and Mixer directly, with no runtime or component around them. A source is
 * registered with a mixer, and each mixSamples call both returns the output and moves the playing
 * sources on by that many samples. The output is interleaved, so sample i has its left value at 2
 * * i and its right value at 2 * i + 1. Constant clips show which sources are heard, and ramp
 * clips show which sample of a clip is heard. The last tests cover the link between source and
 * mixer when either is moved or destroyed.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "tests/engine/audio/audio_test_helpers.h"

namespace engine {
namespace {

using audio_test::constantClip;
using audio_test::mixSamples;
using audio_test::rampClip;
using audio_test::rampValue;

// --- Muting keeps sources in step -----------------------------------------------------------

struct Step {
    enum Kind { Mute, Unmute, Advance, Restart } kind;
    // Restart applies to both stems and ignores this value.
    int arg;  // source index for Mute/Unmute, samples for Advance
};

struct MuteCase {
    // Also becomes the name of the test, so it has to be unique in the list and use just letters,
    // digits and underscores.
    const char* label;
    std::vector<Step> steps;
};

class AudioMuteInStepTest : public ::testing::TestWithParam<MuteCase> {};

constexpr std::int64_t kStemSamples = 4800;
// The possible sums 0, 0.25, 0.5 and 0.75 all differ and are exact in float, so the output can be
// compared with ASSERT_EQ and tells which stems sound.
constexpr float kStemLevel[2] = {0.25f, 0.5f};

TEST_P(AudioMuteInStepTest, StemsStayOnTheSameSampleAndOnlyUnmutedOnesSound) {
    Mixer mixer;
    AudioSource stems[2];
    for (int i = 0; i < 2; ++i) {
        stems[i].setClip(constantClip(kStemSamples, kStemLevel[i], -kStemLevel[i]));
        stems[i].setLoop(true);
        mixer.registerSource(&stems[i]);
    }
    {
        // The hold lasts to the end of this block, so no mixing can come between the two starts.
        auto hold = mixer.hold();
        for (AudioSource& s : stems) s.play();
    }
    bool muted[2] = {false, false};
    std::int64_t expected = 0;
    int stepIndex = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(stepIndex++));
        switch (step.kind) {
            case Step::Mute:
            case Step::Unmute:
                muted[step.arg] = step.kind == Step::Mute;
                stems[step.arg].setMuted(muted[step.arg]);
                break;
            case Step::Restart: {
                // play on a playing source goes back to the first sample. The muted array is left
                // alone, because a restart must not unmute anything.
                auto hold = mixer.hold();
                for (AudioSource& s : stems) s.play();
                expected = 0;
                break;
            }
            case Step::Advance: {
                // Mixes in one call, so a step longer than the rest of the clip also takes the
                // stems across the loop end.
                const std::vector<float> out = mixSamples(mixer, step.arg);
                const float level =
                    (muted[0] ? 0.0f : kStemLevel[0]) + (muted[1] ? 0.0f : kStemLevel[1]);
                for (int i = 0; i < step.arg; ++i) {
                    ASSERT_EQ(out[2 * i], level) << "sample " << i;
                    // The clips hold the opposite value on the right, so swapped or merged
                    // channels would show.
                    ASSERT_EQ(out[2 * i + 1], -level) << "sample " << i;
                }
                // In BothMutedAcrossTheLoopEnd, 5000 samples leave the stems at 200, 4700 more at
                // 4900 - 4800 = 100, and the last one at 101.
                expected = (expected + step.arg) % kStemSamples;
                break;
            }
        }
        // Runs after mute steps as well, which mix nothing, so a mute that moved or stopped a stem
        // would be caught at once.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(stems[i].isPlaying());
            ASSERT_EQ(stems[i].muted(), muted[i]);
            ASSERT_EQ(stems[i].positionSamples(), expected) << "stem " << i;
        }
    }
}

using S = Step;
// The cases put mute changes before the first block, between single samples, twice in a row, and
// around a loop end or a restart. In NeverMuted the second block alone crosses the loop end: 8000
// samples leave the stems at 3200.
INSTANTIATE_TEST_SUITE_P(
    Sequences, AudioMuteInStepTest,
    ::testing::Values(
        MuteCase{"NeverMuted", {{S::Advance, 1000}, {S::Advance, 7000}}},
        MuteCase{"MuteAndUnmuteOne",
                 {{S::Mute, 0}, {S::Advance, 1000}, {S::Unmute, 0}, {S::Advance, 333}}},
        MuteCase{"BothMutedAcrossTheLoopEnd",
                 {{S::Mute, 0},
                  {S::Mute, 1},
                  {S::Advance, 5000},
                  {S::Unmute, 1},
                  {S::Advance, 4700},
                  {S::Unmute, 0},
                  {S::Advance, 1}}},
        MuteCase{"TogglePerSample",
                 {{S::Mute, 0},
                  {S::Advance, 1},
                  {S::Unmute, 0},
                  {S::Mute, 1},
                  {S::Advance, 1},
                  {S::Mute, 0},
                  {S::Advance, 1},
                  {S::Unmute, 0},
                  {S::Unmute, 1},
                  {S::Advance, 1}}},
        MuteCase{"RepeatedMuteAndUnmute",
                 {{S::Mute, 1},
                  {S::Mute, 1},
                  {S::Advance, 10},
                  {S::Unmute, 1},
                  {S::Unmute, 1},
                  {S::Advance, 10}}},
        MuteCase{"MuteBeforeMixingAnything", {{S::Mute, 1}, {S::Unmute, 1}, {S::Advance, 4800}}},
        MuteCase{"RestartWhileMuted",
                 {{S::Advance, 2000},
                  {S::Mute, 0},
                  {S::Restart, 0},
                  {S::Advance, 100},
                  {S::Unmute, 0},
                  {S::Advance, 100}}}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Play, stop, end, loop ------------------------------------------------------------------

class AudioSourceTest : public ::testing::Test {
  protected:
    void SetUp() override { mixer.registerSource(&source); }
    // Declared before source, so source is destroyed first and leaves a mixer that still exists.
    Mixer mixer;
    AudioSource source;
};

TEST_F(AudioSourceTest, StopSilencesRewindsAndEndsOneShots) {
    source.setClip(constantClip(1000, 0.5f, 0.5f));
    source.setLoop(true);
    source.play();
    // Stops halfway through the clip, so that the rewind to 0 can be seen.
    mixSamples(mixer, 500);
    source.playOneShot(constantClip(1000, 0.25f, 0.25f));
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.positionSamples(), 0);
    EXPECT_EQ(source.oneShotCount(), 0);
    const std::vector<float> out = mixSamples(mixer, 100);
    for (float s : out) ASSERT_EQ(s, 0.0f);
    // A stopped source stays at its start while the mixer runs on.
    EXPECT_EQ(source.positionSamples(), 0);
}

TEST_F(AudioSourceTest, ClipThatDoesNotLoopStopsAtItsEndAndRewinds) {
    source.setClip(rampClip(1000));
    source.play();
    // Leaves a single sample of the clip. The next block has to play that sample and then fill its
    // other 199 with silence.
    mixSamples(mixer, 999);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.positionSamples(), 999);
    const std::vector<float> out = mixSamples(mixer, 200);
    EXPECT_EQ(out[0], rampValue(999));
    for (int i = 1; i < 200; ++i) ASSERT_EQ(out[2 * i], 0.0f) << "sample " << i;
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.positionSamples(), 0);
}

// Takes the registered source from AudioSourceTest and adds a list of block sizes as the
// parameter.
class AudioLoopWrapTest : public AudioSourceTest,
                          public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(AudioLoopWrapTest, LoopingClipWrapsSeamlesslyWhateverTheBlockSizes) {
    constexpr std::int64_t kLength = 1000;
    source.setClip(rampClip(kLength));
    source.setLoop(true);
    source.play();
    std::int64_t played = 0;
    for (int block : GetParam()) {
        const std::vector<float> out = mixSamples(mixer, block);
        for (int i = 0; i < block; ++i) {
            // played counts from the first block, so a sample lost or repeated at a block edge or
            // at the loop end shifts every later value.
            ASSERT_EQ(out[2 * i], rampValue((played + i) % kLength)) << "sample " << played + i;
        }
        played += block;
        ASSERT_EQ(source.positionSamples(), played % kLength);
        ASSERT_TRUE(source.isPlaying());
    }
}

// 2500 passes the loop end twice in one block. The block of 2 in the second list plays samples 999
// and 0. Blocks of 1000 end exactly on the clip's end, where the position must read 0 and not
// 1000. 3001 samples after a single one pass the end three times and stop at 2.
INSTANTIATE_TEST_SUITE_P(BlockSizes, AudioLoopWrapTest,
                         ::testing::Values(std::vector<int>{2500}, std::vector<int>{999, 2, 1499},
                                           std::vector<int>{1000, 1000},
                                           std::vector<int>{1, 3001}));

TEST_F(AudioSourceTest, PlayStartsFromSetPositionButRestartsWhenAlreadyPlaying) {
    source.setClip(rampClip(1000));
    // Set while stopped, so play begins here. The second play below finds the source running and
    // goes back to 0 instead.
    source.setPositionSamples(400);
    source.play();
    EXPECT_EQ(mixSamples(mixer, 1)[0], rampValue(400));
    source.play();
    EXPECT_EQ(source.positionSamples(), 0);
    EXPECT_EQ(mixSamples(mixer, 1)[0], rampValue(0));
}

TEST_F(AudioSourceTest, PlayWithoutClipDoesNothing) {
    source.play();
    EXPECT_FALSE(source.isPlaying());
    mixSamples(mixer, 10);
    EXPECT_EQ(source.positionSamples(), 0);
}

TEST_F(AudioSourceTest, NewClipStopsAndRewinds) {
    source.setClip(rampClip(1000));
    source.play();
    mixSamples(mixer, 300);
    // The new clip is longer, so position 300 would still be valid in it. The 0 below therefore
    // comes from the change of clip and not from clamping.
    source.setClip(rampClip(2000));
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.positionSamples(), 0);
    EXPECT_EQ(source.clip()->lengthSamples(), 2000);
}

// --- One-shots ------------------------------------------------------------------------------

TEST_F(AudioSourceTest, OneShotLayersOnTheClipWithoutDisturbingIt) {
    const auto main = constantClip(1000, 0.25f, 0.25f);
    source.setClip(main);
    source.setLoop(true);
    source.setVolume(0.8f);
    source.play();
    mixSamples(mixer, 300);
    source.playOneShot(constantClip(200, 0.5f, 0.5f), 0.5f);
    EXPECT_EQ(source.oneShotCount(), 1);
    EXPECT_EQ(source.positionSamples(), 300);

    const std::vector<float> out = mixSamples(mixer, 400);
    for (int i = 0; i < 400; ++i) {
        // While the shot lasts the level is 0.2 + 0.2 = 0.4, then it falls back to 0.2. The
        // source's volume applies to both parts, the shot's own factor to the shot alone. 0.8 is
        // not exact in float, hence the tolerant comparison.
        const float expected = 0.25f * 0.8f + (i < 200 ? 0.5f * 0.5f * 0.8f : 0.0f);
        ASSERT_FLOAT_EQ(out[2 * i], expected) << "sample " << i;
    }
    // The clip moves by the block's 400 samples from 300, as it would with no shot over it.
    EXPECT_EQ(source.positionSamples(), 700);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.clip(), main);
    EXPECT_EQ(source.oneShotCount(), 0);
}

TEST_F(AudioSourceTest, OneShotsOnStoppedSourceOverlapAndOldestGivesWay) {
    // Starts one more than the limit, so one shot has to be dropped to make room.
    for (int i = 0; i < AudioSource::kMaxOneShots + 1; ++i) {
        // The first one-shot is longer, so if it were kept it would show after the others end.
        source.playOneShot(constantClip(i == 0 ? 400 : 100, 1.0f / 64, 0.0f));
    }
    // isPlaying speaks for the main clip; running one-shots do not count.
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.oneShotCount(), AudioSource::kMaxOneShots);
    const std::vector<float> out = mixSamples(mixer, 200);
    EXPECT_FLOAT_EQ(out[0], AudioSource::kMaxOneShots / 64.0f);
    // Sample 150 lies past the end of the 100-sample shots, where the first one, of 400 samples,
    // would still sound if it had been kept.
    EXPECT_EQ(out[2 * 150], 0.0f);
    EXPECT_EQ(source.oneShotCount(), 0);
}

TEST_F(AudioSourceTest, MutedOneShotKeepsRunningSilently) {
    source.setMuted(true);
    source.playOneShot(constantClip(100, 0.5f, 0.5f));
    const std::vector<float> silent = mixSamples(mixer, 60);
    for (float s : silent) ASSERT_EQ(s, 0.0f);
    source.setMuted(false);
    const std::vector<float> out = mixSamples(mixer, 60);
    // The muted block used up 60 of the shot's 100 samples, so 40 are left to hear.
    for (int i = 0; i < 60; ++i) ASSERT_EQ(out[2 * i], i < 40 ? 0.5f : 0.0f) << "sample " << i;
}

TEST_F(AudioSourceTest, NullOneShotIsIgnored) {
    source.playOneShot(nullptr);
    EXPECT_EQ(source.oneShotCount(), 0);
}

// --- Settings -------------------------------------------------------------------------------

TEST_F(AudioSourceTest, PositionSetAndGetClampToTheClip) {
    source.setClip(rampClip(1000));
    // Positions stop at the last sample, 999, and not at the length. 0.01 seconds are 480 samples
    // at 48000 a second. 1e30 seconds would not fit a 64-bit sample count and still has to give
    // 999, and NaN gives 0.
    const struct {
        bool inSeconds;
        double value;
        std::int64_t samples;
    } cases[] = {
        {false, 250, 250}, {false, -5, 0},    {false, 5000, 999},      {true, 0.01, 480},
        {true, -1.0, 0},   {true, 1e30, 999}, {true, std::nan(""), 0},
    };
    for (const auto& c : cases) {
        if (c.inSeconds) {
            source.setPositionSeconds(c.value);
        } else {
            source.setPositionSamples(static_cast<std::int64_t>(c.value));
        }
        EXPECT_EQ(source.positionSamples(), c.samples) << c.value;
        EXPECT_DOUBLE_EQ(source.positionSeconds(), static_cast<double>(c.samples) / kMixRate);
    }
    source.setClip(nullptr);
    // Without a clip there is no valid position, so a value set now is not kept.
    source.setPositionSamples(100);
    EXPECT_EQ(source.positionSamples(), 0);
}

TEST_F(AudioSourceTest, VolumeIsClampedToZeroToOne) {
    // NaN compares false with every number, so std::clamp would hand it back unchanged; it needs
    // handling of its own to become 0.
    const struct {
        float in, out;
    } cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}};
    for (const auto& c : cases) {
        source.setVolume(c.in);
        EXPECT_EQ(source.volume(), c.out) << c.in;
    }
}

// --- Lifetime -------------------------------------------------------------------------------

TEST(AudioSourceLifetimeTest, MovedSourceKeepsPlayingAndRegistration) {
    Mixer mixer;
    AudioSource first;
    first.setClip(rampClip(1000));
    first.setLoop(true);
    first.setVolume(0.5f);
    mixer.registerSource(&first);
    first.play();
    mixSamples(mixer, 100);

    // The mixer knows its sources by address, so the move has to put the new address in place of
    // the old one. The count stays at 1.
    AudioSource second(std::move(first));
    EXPECT_EQ(mixer.sourceCount(), 1);
    EXPECT_TRUE(mixer.isRegistered(&second));
    EXPECT_FALSE(mixer.isRegistered(&first));
    // The source moved from is left empty and stopped, a state that callers may rely on.
    EXPECT_EQ(first.clip(), nullptr);
    EXPECT_FALSE(first.isPlaying());
    EXPECT_EQ(second.positionSamples(), 100);
    // Plays sample 100 at the volume that moved along, which leaves the source at 101 for the
    // check at the end.
    EXPECT_EQ(mixSamples(mixer, 1)[0], rampValue(100) * 0.5f);

    AudioSource third;
    // third has a registration of its own before the assignment. Afterwards the two entries have
    // to become one, or the mixer would keep the address of the emptied source.
    mixer.registerSource(&third);
    third = std::move(second);
    EXPECT_EQ(mixer.sourceCount(), 1);
    EXPECT_TRUE(mixer.isRegistered(&third));
    EXPECT_TRUE(third.isPlaying());
    EXPECT_EQ(third.positionSamples(), 101);
}

TEST(AudioSourceLifetimeTest, SourceDestroyedWhileRegisteredLeavesTheMix) {
    Mixer mixer;
    AudioSource kept;
    kept.setClip(constantClip(1000, 0.25f, 0.25f));
    mixer.registerSource(&kept);
    kept.play();
    {
        AudioSource gone;
        gone.setClip(constantClip(1000, 0.5f, 0.5f));
        mixer.registerSource(&gone);
        gone.play();
        EXPECT_EQ(mixer.sourceCount(), 2);
        // Both sources sound, 0.25 + 0.5, which shows that the inner one was really being mixed
        // before it goes.
        EXPECT_EQ(mixSamples(mixer, 1)[0], 0.75f);
    }
    EXPECT_EQ(mixer.sourceCount(), 1);
    // The destructor has taken the inner source out. Had it stayed listed, this mix would read a
    // dead object.
    EXPECT_EQ(mixSamples(mixer, 1)[0], 0.25f);
}

TEST(AudioSourceLifetimeTest, SourceOutlivesItsMixer) {
    AudioSource source;
    source.setClip(rampClip(1000));
    {
        Mixer mixer;
        mixer.registerSource(&source);
        source.play();
        mixSamples(mixer, 10);
    }
    // The mixer clears the link as it is destroyed, so the source holds no stale pointer. Its
    // playing state and position stay as they were.
    EXPECT_EQ(source.mixer(), nullptr);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.positionSamples(), 10);
    // Stopping has to work with no mixer to turn to.
    source.stop();
}

}  // namespace
}  // namespace engine
