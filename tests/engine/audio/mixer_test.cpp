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

struct SumCase {
    float levelA, volumeA, levelB, volumeB, master, expected;
};

class AudioMixerSumTest : public ::testing::TestWithParam<SumCase> {};

TEST_P(AudioMixerSumTest, SumsSourcesAppliesMasterGainThenClips) {
    const SumCase& c = GetParam();
    Mixer mixer;
    AudioSource a, b;
    // Right is the mirror of left, so clipping is checked at both rails.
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

INSTANTIATE_TEST_SUITE_P(
    Levels, AudioMixerSumTest,
    ::testing::Values(SumCase{0.25f, 1, 0.5f, 1, 1, 0.75f}, SumCase{0.5f, 0.5f, 0.5f, 1, 1, 0.75f},
                      SumCase{0.5f, 1, 0.5f, 1, 0.5f, 0.5f}, SumCase{0.8f, 1, 0.7f, 1, 1, 1.0f},
                      SumCase{0.8f, 1, 0.7f, 1, 0.5f, 0.75f}, SumCase{0.9f, 1, 0.9f, 1, 0, 0.0f},
                      SumCase{0.9f, 0, 0.9f, 0, 1, 0.0f}));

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
    EXPECT_EQ(source.positionSamples(), 10);
    EXPECT_TRUE(source.isPlaying());
}

TEST(AudioMixerTest, RegisteringWithAnotherMixerMovesTheSource) {
    Mixer first, second;
    AudioSource source;
    first.registerSource(&source);
    first.registerSource(&source);  // twice is once
    EXPECT_EQ(first.sourceCount(), 1);
    second.registerSource(&source);
    EXPECT_EQ(first.sourceCount(), 0);
    EXPECT_EQ(second.sourceCount(), 1);
    EXPECT_EQ(source.mixer(), &second);
    second.registerSource(nullptr);
    EXPECT_EQ(second.sourceCount(), 1);
}

TEST(AudioMixerTest, MasterGainRejectsNegativeAndNonFinite) {
    Mixer mixer;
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
