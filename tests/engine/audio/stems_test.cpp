// The level music as shipped: the four Ogg Vorbis stems under content/sounds/stems load as
// streamed clips, are exactly equally long and each sounds on its own; the mix each ratio
// leaves audible renders through the engine's mixer as music — not silent, not clipped, the
// exact sum of the unmuted stems (each decoded whole here, apart from the engine's streaming),
// in step to the sample across seeks, loops and mutes, and without a click where the loop
// starts over.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_format.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/audio/offline_render.h"
#include "tests/engine/audio/audio_test_helpers.h"

namespace engine {
namespace {

using audio_test::ScratchDir;

// In the order the ratio mutes them, from the top.
constexpr int kStemCount = 4;
constexpr std::array<const char*, kStemCount> kStems = {"x16", "x8", "x4", "x2"};

constexpr double kSilentRms = 0.0056;  // -45 dBFS: below this a part is not heard
constexpr float kClipPeak = 0.99f;     // a mix this close to full scale is clipping
constexpr double kMinSeconds = 16.0;
constexpr double kMaxSeconds = 35.0;
// Roughness allowed at the loop point, against the 99.9th percentile of the music's own
// second differences (a click is many times that).
constexpr double kSeamLimit = 1.5;

struct ShippedStems {
    std::array<std::shared_ptr<const AudioClip>, kStemCount> clip;
    std::array<std::string, kStemCount> error;
    std::array<std::vector<float>, kStemCount> decoded;  // interleaved stereo, the whole stem
};

// The whole file decoded straight through by the Vorbis decoder, as the reference the
// engine's streamed playback must match.
std::vector<float> decodeWhole(const std::string& path) {
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &error, nullptr);
    std::vector<float> out;
    if (!v) return out;
    std::vector<float> chunk(2 * 4096);
    for (;;) {
        const int got =
            stb_vorbis_get_samples_float_interleaved(v, 2, chunk.data(), int(chunk.size()));
        if (got <= 0) break;
        out.insert(out.end(), chunk.begin(), chunk.begin() + 2 * got);
    }
    stb_vorbis_close(v);
    return out;
}

// Loaded once per run.
const ShippedStems& shippedStems() {
    static const ShippedStems stems = [] {
        ShippedStems s;
        for (int i = 0; i < kStemCount; ++i) {
            const std::string path =
                std::string(RESOLUTE_SOURCE_DIR) + "/content/sounds/stems/" + kStems[i] + ".ogg";
            AudioClipLoad load = AudioClip::loadFile(path);
            s.clip[i] = load.clip;
            s.error[i] = load.error;
            s.decoded[i] = decodeWhole(path);
        }
        return s;
    }();
    return stems;
}

double rms(const std::vector<float>& samples) {
    double sum = 0.0;
    for (float v : samples) sum += static_cast<double>(v) * v;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

float peak(const std::vector<float>& samples) {
    float p = 0.0f;
    for (float v : samples) p = std::max(p, std::fabs(v));
    return p;
}

// How rough the join is where a loop of interleaved stereo starts over: the largest
// |second difference| across the loop point over the 99.9th percentile of them all. About 1
// or less is as smooth as the music itself; a click is many times that.
double seamRatio(const std::vector<float>& loop) {
    const std::int64_t frames = static_cast<std::int64_t>(loop.size()) / 2;
    auto d2 = [&](std::int64_t i, int c) {
        const std::int64_t before = (i + frames - 1) % frames, after = (i + 1) % frames;
        return std::fabs(loop[2 * after + c] - 2.0f * loop[2 * i + c] + loop[2 * before + c]);
    };
    std::vector<float> all;
    all.reserve(loop.size());
    for (std::int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) all.push_back(d2(i, c));
    }
    auto nth = all.begin() + static_cast<std::ptrdiff_t>(0.999 * static_cast<double>(all.size()));
    std::nth_element(all.begin(), nth, all.end());
    float seam = 0.0f;
    for (std::int64_t i : {frames - 2, frames - 1, std::int64_t{0}, std::int64_t{1}}) {
        for (int c = 0; c < 2; ++c) seam = std::max(seam, d2(i, c));
    }
    return *nth > 0.0f ? seam / *nth : 0.0;
}

TEST(LevelStemsTest, LoadShareOneLengthAndEachSoundsOnItsOwn) {
    const ShippedStems& stems = shippedStems();
    for (int i = 0; i < kStemCount; ++i) {
        ASSERT_TRUE(stems.clip[i]) << stems.error[i];
    }
    const std::int64_t length = stems.clip[0]->lengthSamples();
    EXPECT_GE(stems.clip[0]->lengthSeconds(), kMinSeconds);
    EXPECT_LE(stems.clip[0]->lengthSeconds(), kMaxSeconds);
    for (int i = 0; i < kStemCount; ++i) {
        SCOPED_TRACE(kStems[i]);
        const AudioClip& clip = *stems.clip[i];
        EXPECT_TRUE(clip.streamed()) << "long music is streamed, not decoded whole";
        EXPECT_EQ(clip.lengthSamples(), length);
        const std::vector<float>& samples = stems.decoded[i];
        EXPECT_EQ(static_cast<std::int64_t>(samples.size()), 2 * length);
        EXPECT_GT(rms(samples), kSilentRms);
        EXPECT_LT(peak(samples), kClipPeak);
        EXPECT_LE(seamRatio(samples), kSeamLimit) << "a click where the stem starts over";
    }
}

struct RatioCase {
    int ratio;
    std::array<bool, kStemCount> muted;  // x16, x8, x4, x2
};

class LevelStemsRatioTest : public ::testing::TestWithParam<RatioCase> {
  protected:
    void SetUp() override {
        const ShippedStems& stems = shippedStems();
        for (int i = 0; i < kStemCount; ++i) {
            ASSERT_TRUE(stems.clip[i]) << stems.error[i];
            ASSERT_EQ(stems.clip[i]->lengthSamples(), stems.clip[0]->lengthSamples());
        }
        length_ = stems.clip[0]->lengthSamples();
        // What the ratio should sound like: the plain sum of the stems it leaves unmuted.
        expected_.assign(static_cast<std::size_t>(2 * length_), 0.0f);
        for (int i = 0; i < kStemCount; ++i) {
            ASSERT_EQ(stems.decoded[i].size(), expected_.size());
            if (GetParam().muted[i]) continue;
            const float* data = stems.decoded[i].data();
            for (std::size_t k = 0; k < expected_.size(); ++k) expected_[k] += data[k];
        }
    }

    // The four stems on looping sources of `mixer`, muted as the ratio mutes them, started
    // together `start` frames into the loop.
    void start(Mixer& mixer, std::array<AudioSource, kStemCount>& sources,
               std::int64_t startFrame) const {
        auto hold = mixer.hold();
        for (int i = 0; i < kStemCount; ++i) {
            sources[i].setClip(shippedStems().clip[i]);
            sources[i].setLoop(true);
            sources[i].setMuted(GetParam().muted[i]);
            mixer.registerSource(&sources[i]);
            sources[i].setPositionSamples(startFrame);
            sources[i].play();
        }
    }

    std::int64_t length_ = 0;
    std::vector<float> expected_;
};

TEST_P(LevelStemsRatioTest, RendersTheUnmutedStemsAudibleAndUnclipped) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    Mixer mixer;
    std::array<AudioSource, kStemCount> sources;
    start(mixer, sources, 0);
    const std::string path = dir.file("ratio" + std::to_string(GetParam().ratio) + ".wav");
    std::string error;
    ASSERT_TRUE(renderMixerToWav(mixer, static_cast<double>(length_) / kMixRate, path,
                                 WavSampleFormat::Float32, error))
        << error;

    const AudioClipLoad render = AudioClip::loadFile(path);
    ASSERT_TRUE(render) << render.error;
    ASSERT_EQ(render.clip->lengthSamples(), length_);
    const std::vector<float> mix(render.clip->data(), render.clip->data() + 2 * length_);
    EXPECT_GT(rms(mix), kSilentRms);
    EXPECT_LT(peak(mix), kClipPeak);
    // Sample for sample the sum of the unmuted stems: none left out, none muted one heard,
    // none a frame out of step.
    for (std::size_t k = 0; k < mix.size(); ++k) {
        ASSERT_NEAR(mix[k], expected_[k], 1e-5f) << "frame " << k / 2;
    }
}

TEST_P(LevelStemsRatioTest, LoopsWithoutAClick) {
    // Half a second either side of the loop point, played by looping sources.
    constexpr std::int64_t kSide = kMixRate / 2;
    Mixer mixer;
    std::array<AudioSource, kStemCount> sources;
    start(mixer, sources, length_ - kSide);
    std::vector<float> around(2 * 2 * kSide);
    mixer.mix(around.data(), static_cast<int>(2 * kSide));
    // The end of the loop, then its start again, all stems together...
    for (std::int64_t k = 0; k < 2 * kSide; ++k) {
        ASSERT_NEAR(around[k], expected_[2 * (length_ - kSide) + k], 1e-6f) << "sample " << k;
        ASSERT_NEAR(around[2 * kSide + k], expected_[k], 1e-6f) << "sample " << 2 * kSide + k;
    }
    // ...and that join is as smooth as the rest of the music.
    EXPECT_LE(seamRatio(expected_), kSeamLimit);
}

TEST_P(LevelStemsRatioTest, MutingOnAndOffAcrossTheLoopKeepsEveryStemInStep) {
    // Start a second before the loop point and flip the mutes every 0.1 s for two seconds:
    // whatever is heard at each moment is exactly the sum of the stems unmuted then.
    constexpr std::int64_t kBlock = kMixRate / 10;
    const std::int64_t startFrame = length_ - kMixRate;
    Mixer mixer;
    std::array<AudioSource, kStemCount> sources;
    start(mixer, sources, startFrame);
    const ShippedStems& stems = shippedStems();
    std::vector<float> block(2 * kBlock);
    for (int b = 0; b < 20; ++b) {
        std::array<bool, kStemCount> muted{};
        {
            auto hold = mixer.hold();
            for (int i = 0; i < kStemCount; ++i) {
                muted[i] = ((b + i) % 3 == 0) != GetParam().muted[i];
                sources[i].setMuted(muted[i]);
            }
        }
        std::fill(block.begin(), block.end(), 0.0f);
        mixer.mix(block.data(), static_cast<int>(kBlock));
        for (std::int64_t k = 0; k < 2 * kBlock; ++k) {
            const std::int64_t at = (2 * (startFrame + b * kBlock) + k) % (2 * length_);
            float want = 0.0f;
            for (int i = 0; i < kStemCount; ++i)
                if (!muted[i]) want += stems.decoded[i][static_cast<std::size_t>(at)];
            ASSERT_NEAR(block[k], want, 1e-5f) << "block " << b << " sample " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, LevelStemsRatioTest,
                         ::testing::Values(RatioCase{16, {false, false, false, false}},
                                           RatioCase{8, {true, false, false, false}},
                                           RatioCase{4, {true, true, false, false}},
                                           RatioCase{2, {true, true, true, false}}),
                         [](const ::testing::TestParamInfo<RatioCase>& info) {
                             return "Ratio" + std::to_string(info.param.ratio);
                         });

}  // namespace
}  // namespace engine
