/*
 * Checks what moves sound forward in time. A headless device runs on the game clock, where each
 * call to advance moves the mixer by that much time; with a real device the audio callback does so
 * and advance has no effect. Offline rendering drives a mixer directly and writes the result to a
 * WAV file. In each case a source is given a clip, registered with the mixer and started before
 * time moves on.
 */
#include "engine/audio/audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "engine/audio/audio_source.h"
#include "engine/audio/offline_render.h"
#include "tests/engine/audio/audio_test_helpers.h"

namespace engine {
namespace {

using audio_test::constantClip;
using audio_test::rampClip;
using audio_test::rampValue;
using audio_test::ScratchDir;

struct ClockCase {
    const char* label;
    // Multiplied by the number of frames, this has to come to 10 seconds, which is what the test
    // expects for every case.
    double frameSeconds;
    int frames;
};

class AudioGameClockTest : public ::testing::TestWithParam<ClockCase> {};

// Guards against rounding that builds up over frames. At 144 Hz a frame lasts 333 and a third
// samples; dropping the third each time would lose 480 samples over 1440 frames.
TEST_P(AudioGameClockTest, FramesAddUpToExactlyTheirDurationInSamples) {
    // 11 s, so that 10 s of frames leave the clip playing and the position shows every sample.
    static const auto clip = constantClip(11 * kMixRate, 0.1f, 0.1f);
    AudioDevice device(/*headless=*/true);
    ASSERT_EQ(device.clock(), AudioDevice::Clock::Game);
    EXPECT_EQ(device.fallbackReason(), "headless");
    AudioSource source;
    source.setClip(clip);
    device.mixer().registerSource(&source);
    source.play();
    for (int i = 0; i < GetParam().frames; ++i) device.advance(GetParam().frameSeconds);
    EXPECT_EQ(device.advancedSamples(), 10 * kMixRate);
    EXPECT_EQ(source.positionSamples(), 10 * kMixRate);
    EXPECT_DOUBLE_EQ(source.positionSeconds(), 10.0);
    EXPECT_TRUE(source.isPlaying());
}

INSTANTIATE_TEST_SUITE_P(FrameRates, AudioGameClockTest,
                         ::testing::Values(ClockCase{"At60", 1.0 / 60, 600},
                                           ClockCase{"At144", 1.0 / 144, 1440},
                                           ClockCase{"At30", 1.0 / 30, 300},
                                           ClockCase{"Millisecond", 0.001, 10000},
                                           ClockCase{"OneSecond", 1.0, 10}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(AudioGameClockTest, IgnoresTimesThatDoNotMoveForward) {
    AudioDevice device(/*headless=*/true);
    // One device takes all the values in turn, so none of them may leave anything behind that
    // shifts the count.
    for (double t : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        device.advance(t);
        EXPECT_EQ(device.advancedSamples(), 0) << t;
    }
}

TEST(AudioGameClockTest, ClipEndsOnTheFrameItRunsOut) {
    AudioDevice device(/*headless=*/true);
    AudioSource source;
    source.setClip(constantClip(kMixRate / 2, 0.1f, 0.1f));  // 0.5 s = 30 frames at 60 Hz
    device.mixer().registerSource(&source);
    source.play();
    // Each frame is 800 samples, so 29 frames use 23200 of the clip's 24000. The next frame uses
    // up the last 800, and the source must stop within that same call, not one frame later.
    for (int i = 0; i < 29; ++i) device.advance(1.0 / 60);
    EXPECT_TRUE(source.isPlaying());
    device.advance(1.0 / 60);
    EXPECT_FALSE(source.isPlaying());
}

TEST(AudioDeviceTest, DeviceCallbackDrivesTheMixerAndAdvanceDoesNot) {
    AudioDevice device(/*headless=*/false);
    if (device.clock() != AudioDevice::Clock::Device) {
        GTEST_SKIP() << "no audio device here: " << device.fallbackReason();
    }
    EXPECT_TRUE(device.fallbackReason().empty());
    AudioSource a, b;
    for (AudioSource* s : {&a, &b}) {
        // A silent clip keeps the test inaudible, and looping keeps both sources playing however
        // long the wait turns out to be.
        s->setClip(constantClip(kMixRate, 0.0f, 0.0f));
        s->setLoop(true);
        device.mixer().registerSource(s);
    }
    {
        // Holding the mixer keeps the callback out until both sources have started. Without it, a
        // callback between the two calls would put one source ahead of the other.
        auto hold = device.mixer().hold();
        a.play();
        b.play();
        device.advance(0.5);  // the device's clock, not the frame's, moves the sources
        EXPECT_EQ(a.positionSamples(), 0);
    }
    EXPECT_EQ(device.advancedSamples(), 0);
    // The callback runs at real-time pace on the audio thread; give it a few seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (a.positionSamples() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Held again so that both positions are read at the same moment; the callback could otherwise
    // move them between the two reads.
    auto hold = device.mixer().hold();
    EXPECT_GT(a.positionSamples(), 0);
    EXPECT_EQ(a.positionSamples(), b.positionSamples());
}

// At 48000 samples per second, 0.05 seconds gives 2400. The ramp stops after its 1000 samples,
// while the looping bed of 100 goes round 24 times and ends back at 0.
TEST(AudioOfflineRenderTest, WritesWhatTheMixerPlays) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    Mixer mixer;
    AudioSource ramp, bed;
    ramp.setClip(rampClip(1000));
    bed.setClip(constantClip(100, 0.25f, -0.25f));
    bed.setLoop(true);
    mixer.registerSource(&ramp);
    mixer.registerSource(&bed);
    ramp.play();
    bed.play();
    const std::string path = dir.file("render.wav");
    std::string error;
    // Float output keeps the mixed sums unrounded, which is what allows the exact comparisons
    // below.
    ASSERT_TRUE(renderMixerToWav(mixer, 0.05, path, WavSampleFormat::Float32, error)) << error;
    EXPECT_EQ(bed.positionSamples(), 2400 % 100);
    EXPECT_FALSE(ramp.isPlaying());

    const AudioClipLoad load = AudioClip::loadFile(path);
    ASSERT_TRUE(load) << load.error;
    ASSERT_EQ(load.clip->lengthSamples(), 2400);
    for (int i = 0; i < 2400; ++i) {
        // Past the end of the ramp only the bed is left, so the left side is 0.25 and the right
        // side -0.25.
        const float r = i < 1000 ? rampValue(i) : 0.0f;
        ASSERT_EQ(load.clip->data()[2 * i], r + 0.25f) << "sample " << i;
        ASSERT_EQ(load.clip->data()[2 * i + 1], -r - 0.25f) << "sample " << i;
    }
}

TEST(AudioOfflineRenderTest, ReportsFilesItCannotWriteAndBadDurations) {
    Mixer mixer;
    std::string error;
    const std::string path = "/nonexistent-folder/render.wav";
    EXPECT_FALSE(renderMixerToWav(mixer, 0.1, path, WavSampleFormat::Pcm16, error));
    EXPECT_EQ(error.rfind(path + ": cannot write WAV file (", 0), 0u) << error;
    // The path is still unwritable, yet the message has to be about the duration, so that problem
    // is reported ahead of the file.
    EXPECT_FALSE(renderMixerToWav(mixer, -1.0, path, WavSampleFormat::Pcm16, error));
    EXPECT_NE(error.find("cannot render"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
