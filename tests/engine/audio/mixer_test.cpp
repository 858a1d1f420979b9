/*
 * Checks how the mixer turns its registered sources into one stereo block: it sums them, applies
 * the master gain, then limits the peaks. Clips of constant level let the expected output be
 * worked out by hand, while stacked tones and a short burst drive the limiter, whose gain carries
 * over from one mix call to the next. The remaining tests cover muting, registration and the
 * values the master gain takes.
 */
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_source.h"
#include "tests/engine/audio/audio_test_helpers.h"

namespace engine {
namespace {

using audio_test::constantClip;
using audio_test::mixSamples;

// `expected` is the left output, (levelA * volumeA + levelB * volumeB) * master held to the
// ceiling; the right must be its negative.
struct SumCase {
    float levelA, volumeA, levelB, volumeB, master, expected;
};

class AudioMixerSumTest : public ::testing::TestWithParam<SumCase> {};

TEST_P(AudioMixerSumTest, SumsSourcesAppliesMasterGainThenLimitsAtTheCeiling) {
    const SumCase& c = GetParam();
    Mixer mixer;
    AudioSource a, b;
    // Right is the mirror of left, so the limit is checked at both rails.
    a.setClip(constantClip(100, c.levelA, -c.levelA));
    b.setClip(constantClip(100, c.levelB, -c.levelB));
    a.setVolume(c.volumeA);
    b.setVolume(c.volumeB);
    mixer.setMasterGain(c.master);
    mixer.registerSource(&a);
    mixer.registerSource(&b);
    a.play();
    b.play();
    const std::vector<float> out = mixSamples(mixer, 100);
    for (int i = 0; i < 100; ++i) {
        ASSERT_FLOAT_EQ(out[2 * i], c.expected) << "sample " << i;
        ASSERT_FLOAT_EQ(out[2 * i + 1], -c.expected) << "sample " << i;
    }
}

// The 0.8 + 0.7 rows pin the order of the steps: at master 1 the sum 1.5 is held at the ceiling,
// at master 0.5 it is 0.75 and passes untouched. Limiting before the master gain would give half
// the ceiling instead.
INSTANTIATE_TEST_SUITE_P(Levels, AudioMixerSumTest,
                         ::testing::Values(SumCase{0.25f, 1, 0.5f, 1, 1, 0.75f},
                                           SumCase{0.5f, 0.5f, 0.5f, 1, 1, 0.75f},
                                           SumCase{0.5f, 1, 0.5f, 1, 0.5f, 0.5f},
                                           SumCase{0.8f, 1, 0.7f, 1, 1, Mixer::kLimiterCeiling},
                                           SumCase{0.8f, 1, 0.7f, 1, 0.5f, 0.75f},
                                           SumCase{0.9f, 1, 0.9f, 1, 0, 0.0f},
                                           SumCase{0.9f, 0, 0.9f, 0, 1, 0.0f}));

// A tone of 0.6 peak: twelve of them at once reach 7.2, far over full scale.
std::shared_ptr<const AudioClip> loudTone(int samples) {
    std::vector<float> data(static_cast<std::size_t>(samples) * 2);
    for (int i = 0; i < samples; ++i)
        data[2 * i] = data[2 * i + 1] = 0.6f * std::sin(2 * 3.14159265f * 440.0f * i / kMixRate);
    return AudioClip::fromStereoSamples(std::move(data), "tone");
}

TEST(AudioMixerLimiter, TwelveStackedVoicesNeverReachFullScale) {
    Mixer mixer;
    AudioSource source;
    mixer.registerSource(&source);
    const auto tone = loudTone(kMixRate / 2);
    // Twelve plays a twentieth of a second apart, as quick key presses make them.
    int clipped = 0;
    float highest = 0;
    // Each tone lasts ten blocks, so up to ten overlap. A block holds 22 whole cycles of 440 Hz,
    // so the voices add in phase, towards 10 * 0.6 = 6.0. The ten extra blocks let the last press,
    // at block 11, play out.
    for (int press = 0; press < 12 + 10; ++press) {
        if (press < 12) source.playOneShot(tone);
        for (float v : mixSamples(mixer, kMixRate / 20)) {
            clipped += std::fabs(v) >= 1.0f;
            highest = std::max(highest, std::fabs(v));
        }
    }
    EXPECT_EQ(clipped, 0);
    EXPECT_LE(highest, Mixer::kLimiterCeiling);
    EXPECT_GT(highest, 0.9f);  // limited, not silenced
}

TEST(AudioMixerLimiter, AfterAPeakTheGainComesBackAndTheMixPassesUntouchedAgain) {
    Mixer mixer;
    AudioSource loud, quiet;
    loud.setClip(constantClip(kMixRate / 10, 0.9f, 0.9f));
    // Mirrored channels over the equal ones of `loud` make the sums differ, 1.2 left and 0.6
    // right. The two seconds must outlast the burst, the recovery wait and the last ten samples.
    quiet.setClip(constantClip(kMixRate * 2, 0.3f, -0.3f));
    mixer.registerSource(&loud);
    mixer.registerSource(&quiet);
    loud.play();
    quiet.play();
    auto burst = mixSamples(mixer, kMixRate / 10);  // 1.2 summed: held at the ceiling
    EXPECT_FLOAT_EQ(burst[0], Mixer::kLimiterCeiling);
    // The right sum of 0.6 is below the ceiling by itself, yet it is scaled by the left's factor:
    // one gain serves both channels, which keeps the stereo balance. Being the last sample, it
    // also shows the gain held to the end of the burst.
    EXPECT_FLOAT_EQ(burst.back(), 0.6f * Mixer::kLimiterCeiling / 1.2f);  // right: 0.9 - 0.3
    // Right after the burst the quiet part is still turned down, then it recovers smoothly.
    auto after = mixSamples(mixer, 1);
    // The two bounds together say that the release has begun by the first sample but is not
    // finished: the gain lies strictly between ceiling / 1.2 and 1.
    EXPECT_LT(after[0], 0.3f);
    EXPECT_GT(after[0], 0.3f * Mixer::kLimiterCeiling / 1.2f);
    mixSamples(mixer, static_cast<int>(Mixer::kLimiterReleaseSeconds * 12 * kMixRate));
    // Exact on purpose: the release has to arrive at 1, not just come near it, or the quiet clip
    // would not come out bit for bit below.
    EXPECT_EQ(mixer.limiterGain(), 1.0);
    auto later = mixSamples(mixer, 10);
    EXPECT_EQ(later[0], 0.3f);
    EXPECT_EQ(later[1], -0.3f);
}

TEST(AudioMixerTest, MutedSourceIsSilentWhileOthersSound) {
    Mixer mixer;
    AudioSource heard, muted;
    heard.setClip(constantClip(100, 0.25f, 0.25f));
    muted.setClip(constantClip(100, 0.5f, 0.5f));
    muted.setMuted(true);
    mixer.registerSource(&heard);
    mixer.registerSource(&muted);
    heard.play();
    muted.play();
    for (float s : mixSamples(mixer, 50)) ASSERT_EQ(s, 0.25f);
    heard.setMuted(true);
    for (float s : mixSamples(mixer, 50)) ASSERT_EQ(s, 0.0f);
    // A source that ends without looping goes back to position 0. `muted` was silent throughout,
    // so this also shows that muting does not stop a source from advancing.
    EXPECT_EQ(muted.positionSamples(), 0);  // both reached the end of their 100 samples
    EXPECT_FALSE(muted.isPlaying());
}

TEST(AudioMixerTest, UnregisteredSourceNeitherSoundsNorAdvances) {
    Mixer mixer;
    AudioSource source;
    source.setClip(constantClip(100, 0.5f, 0.5f));
    mixer.registerSource(&source);
    source.play();
    mixSamples(mixer, 10);
    mixer.unregisterSource(&source);
    EXPECT_EQ(mixer.sourceCount(), 0);
    for (float s : mixSamples(mixer, 10)) ASSERT_EQ(s, 0.0f);
    // Unregistering freezes the source rather than stopping it: it stays at the 10 samples already
    // mixed and still counts as playing.
    EXPECT_EQ(source.positionSamples(), 10);
    EXPECT_TRUE(source.isPlaying());
}

TEST(AudioMixerTest, RegisteringWithAnotherMixerMovesTheSource) {
    Mixer first, second;
    AudioSource source;
    first.registerSource(&source);
    first.registerSource(&source);  // twice is once
    EXPECT_EQ(first.sourceCount(), 1);
    // A source belongs to one mixer at a time, so registering it here also takes it out of
    // `first`, with no unregister call.
    second.registerSource(&source);
    EXPECT_EQ(first.sourceCount(), 0);
    EXPECT_EQ(second.sourceCount(), 1);
    EXPECT_EQ(source.mixer(), &second);
    second.registerSource(nullptr);
    EXPECT_EQ(second.sourceCount(), 1);
}

TEST(AudioMixerTest, MasterGainRejectsNegativeAndNonFinite) {
    Mixer mixer;
    // The cases run in order on one mixer: -1 giving 0 right after 2 shows that a refused value
    // silences the mix instead of leaving the old gain. Gains above 1 are accepted.
    const struct {
        float in, out;
    } cases[] = {{0.5f, 0.5f}, {2.0f, 2.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}, {INFINITY, 0.0f}};
    for (const auto& c : cases) {
        mixer.setMasterGain(c.in);
        EXPECT_EQ(mixer.masterGain(), c.out) << c.in;
    }
}

}  // namespace
}  // namespace engine
