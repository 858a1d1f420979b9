/*
 * Checks how audio clips are decoded, from files and from memory, and what is reported when the
 * input is bad. WAV input is encoded on the spot from generated samples, while Ogg input comes
 * from fixture files; the broken inputs are mostly good ones that helpers cut or overwrite. Each
 * parameterised suite feeds a table of cases to one test body, which loads the bytes and looks at
 * either the decoded clip or the error text. Decoded data is read throughout as interleaved left
 * and right floats, so sample i sits at 2 * i and 2 * i + 1.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/wav_writer.h"
#include "tests/engine/audio/audio_test_helpers.h"

namespace engine {
namespace {

using audio_test::ScratchDir;

// Stream buffer iterators pass bytes through unformatted, so whitespace bytes are kept. A file
// that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string fixture(const char* name) {
    return std::string(RESOLUTE_FIXTURES) + "/audio/" + name;
}

// Returns the largest absolute value on one side, with 0 for left and 1 for right. An empty clip
// gives 0.
float peak(const AudioClip& clip, int channel) {
    float p = 0.0f;
    for (std::int64_t i = 0; i < clip.lengthSamples(); ++i) {
        p = std::max(p, std::fabs(clip.data()[2 * i + channel]));
    }
    return p;
}

// --- WAV ------------------------------------------------------------------------------------

struct WavCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* label;
    int channels;
    int rate;
    WavSampleFormat format;
};

class AudioWavLoadTest : public ::testing::TestWithParam<WavCase> {};

// A tenth of a second: left a 440 Hz sine at half scale, right (when there is one) a constant
// 0.25, so channel order, scale and resampling all show in the result.
std::vector<float> tenthOfASecond(int channels, int rate) {
    // Whole division: a rate of 22050 gives 2205 frames. Rates that are not multiples of 10 would
    // come out slightly shorter than a tenth of a second.
    const int frames = rate / 10;
    std::vector<float> pcm(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        pcm[i * channels] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / rate));
        if (channels == 2) pcm[i * channels + 1] = 0.25f;
    }
    return pcm;
}

// Writes the generated sound to a WAV file, loads it back and checks length, channel order and
// scale. It then loads the same bytes from memory and expects an identical clip.
TEST_P(AudioWavLoadTest, DecodesToStereoAtMixRateFromFileAndMemory) {
    const WavCase& c = GetParam();
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<float> pcm = tenthOfASecond(c.channels, c.rate);
    const std::int64_t frames = static_cast<std::int64_t>(pcm.size()) / c.channels;
    const std::string path = dir.file("clip.wav");
    std::string error;
    ASSERT_TRUE(writeWavFile(path, pcm.data(), frames, c.channels, c.rate, c.format, error))
        << error;

    const AudioClipLoad load = AudioClip::loadFile(path);
    ASSERT_TRUE(load) << load.error;
    const AudioClip& clip = *load.clip;
    EXPECT_EQ(clip.name(), path);
    // Without resampling the length must match exactly. Otherwise the converter may round at the
    // ends: 2205 frames at 22050 Hz should give about 4800 samples, and two more or fewer are
    // accepted.
    if (c.rate == kMixRate) {
        ASSERT_EQ(clip.lengthSamples(), frames);
    } else {
        EXPECT_NEAR(clip.lengthSamples(), kMixRate / 10, 2);
    }
    EXPECT_NEAR(clip.lengthSeconds(), 0.1, 2.0 / kMixRate);

    // Float samples must come back unchanged. For 16-bit samples the allowance is two steps of
    // 1/32768, which covers rounding as well as writing with a scale of 32767 and reading with
    // 32768.
    const float tolerance = c.format == WavSampleFormat::Float32 ? 0.0f : 1.0f / 16384.0f;
    for (std::int64_t i = 0; i < clip.lengthSamples(); ++i) {
        const float left = clip.data()[2 * i];
        const float right = clip.data()[2 * i + 1];
        if (c.channels == 1) {
            // Exact equality is fair here because both sides come from the same mono value.
            ASSERT_EQ(left, right) << "mono must reach both sides, sample " << i;
        } else if (i > 64 && i < clip.lengthSamples() - 64) {  // away from resampling edges
            ASSERT_NEAR(right, 0.25f, 0.01f) << "sample " << i;
        }
        // Only without resampling does output sample i correspond to input frame i, so other rates
        // rely on the peak check below.
        if (c.rate == kMixRate) {
            ASSERT_NEAR(left, pcm[i * c.channels], tolerance) << "sample " << i;
        }
    }
    // Swapped stereo channels would show up here, as the left peak would be 0.25 instead of 0.5.
    EXPECT_NEAR(peak(clip, 0), 0.5f, 0.02f);

    // The same bytes from memory give the same sound.
    const std::vector<unsigned char> bytes = readBytes(path);
    const AudioClipLoad fromMemory = AudioClip::loadMemory(bytes.data(), bytes.size(), "mem.wav");
    ASSERT_TRUE(fromMemory) << fromMemory.error;
    EXPECT_EQ(fromMemory.clip->name(), "mem.wav");
    // The lengths must agree before the comparison below, or it could read past the end of the
    // shorter clip.
    ASSERT_EQ(fromMemory.clip->lengthSamples(), clip.lengthSamples());
    EXPECT_EQ(
        std::memcmp(fromMemory.clip->data(), clip.data(), clip.lengthSamples() * 2 * sizeof(float)),
        0);
}

// The rates cover no conversion, conversion up from 22050 and 44100, and conversion down from
// 96000.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AudioWavLoadTest,
    ::testing::Values(WavCase{"Pcm16Mono48k", 1, 48000, WavSampleFormat::Pcm16},
                      WavCase{"Pcm16Stereo48k", 2, 48000, WavSampleFormat::Pcm16},
                      WavCase{"FloatStereo48k", 2, 48000, WavSampleFormat::Float32},
                      WavCase{"Pcm16Mono22k", 1, 22050, WavSampleFormat::Pcm16},
                      WavCase{"FloatStereo44k", 2, 44100, WavSampleFormat::Float32},
                      WavCase{"Pcm16Stereo96k", 2, 96000, WavSampleFormat::Pcm16}),
    [](const auto& info) { return std::string(info.param.label); });

// 16-bit samples at the mix rate are only scaled: each comes out as sample / 32768 exactly,
// the number SDL's converter gives, the extremes and the smallest steps included.
TEST(AudioWavExactTest, Pcm16StereoAtTheMixRateIsScaledExactly) {
    // Each value is divided by 32767 because the writer scales by that number, so the intended
    // integer ends up in the file. For example, 32767 becomes 1.0, is stored as 32767 and is read
    // back as 32767 / 32768.
    const int values[] = {-32767, -12345, -1, 0, 1, 2, 12345, 32767};
    std::vector<float> pcm;
    for (int v : values) {
        pcm.push_back(static_cast<float>(v) / 32767.0f);
        pcm.push_back(static_cast<float>(-v) / 32767.0f);
    }
    const auto bytes =
        encodeWav(pcm.data(), std::size(values), 2, kMixRate, WavSampleFormat::Pcm16);
    const AudioClipLoad load = AudioClip::loadMemory(bytes.data(), bytes.size(), "exact.wav");
    ASSERT_TRUE(load) << load.error;
    ASSERT_EQ(load.clip->lengthSamples(), std::int64_t(std::size(values)));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        // Exact comparison works because a 16-bit integer divided by a power of two fits a float
        // without rounding.
        EXPECT_EQ(load.clip->data()[2 * i], static_cast<float>(values[i]) / 32768.0f) << values[i];
        EXPECT_EQ(load.clip->data()[2 * i + 1], static_cast<float>(-values[i]) / 32768.0f)
            << values[i];
    }
}

// --- Ogg Vorbis -----------------------------------------------------------------------------

struct OggCase {
    const char* file;
    double seconds;
    bool rightIsSilent;  // else the right side repeats the left (a mono file)
};

class AudioOggLoadTest : public ::testing::TestWithParam<OggCase> {};

// Vorbis is lossy, so peaks and silence are checked with some slack, and the length may be off by
// 2 ms, which is 96 samples at 48000 Hz. The two sides of a mono file must still be identical,
// since they are copies of one decoded signal.
TEST_P(AudioOggLoadTest, DecodesFixture) {
    const OggCase& c = GetParam();
    const AudioClipLoad load = AudioClip::loadFile(fixture(c.file));
    ASSERT_TRUE(load) << load.error;
    const AudioClip& clip = *load.clip;
    EXPECT_NEAR(clip.lengthSeconds(), c.seconds, 0.002);
    EXPECT_NEAR(peak(clip, 0), 0.5f, 0.05f);
    if (c.rightIsSilent) {
        EXPECT_LT(peak(clip, 1), 0.01f);
    } else {
        for (std::int64_t i = 0; i < clip.lengthSamples(); ++i) {
            ASSERT_EQ(clip.data()[2 * i], clip.data()[2 * i + 1]) << "sample " << i;
        }
    }
}

// The mono file needs both resampling and copying to the right side; the left-only file would
// reveal swapped channels.
INSTANTIATE_TEST_SUITE_P(Fixtures, AudioOggLoadTest,
                         ::testing::Values(OggCase{"tone_440hz_mono_44k.ogg", 0.25, false},
                                           OggCase{"tone_left_only_stereo_48k.ogg", 0.1, true}));

// --- Bad input ------------------------------------------------------------------------------

std::vector<unsigned char> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Gives 4800 mono frames of two bytes each, so 9600 bytes of sound after a 44-byte header. The
// truncation cases below depend on these sizes.
std::vector<unsigned char> goodWav() {
    const std::vector<float> pcm = tenthOfASecond(1, 48000);
    return encodeWav(pcm.data(), static_cast<std::int64_t>(pcm.size()), 1, 48000,
                     WavSampleFormat::Pcm16);
}

std::vector<unsigned char> goodOgg() {
    return readBytes(fixture("tone_440hz_mono_44k.ogg"));
}

// Works on its own copy of the bytes and keeps their length. The replacement must fit between the
// offset and the end, because the copy does not check bounds.
std::vector<unsigned char> patched(std::vector<unsigned char> bytes, std::size_t at,
                                   std::vector<unsigned char> with) {
    std::copy(with.begin(), with.end(), bytes.begin() + at);
    return bytes;
}

// Meant for shortening: a size above the current one would pad with zero bytes instead.
std::vector<unsigned char> cut(std::vector<unsigned char> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Sets an Ogg page's checksum (CRC-32, polynomial 0x04C11DB7, computed over the page with the
// checksum field zero), so a test can build well-formed pages.
std::vector<unsigned char> withChecksum(std::vector<unsigned char> page) {
    // Bytes 22 to 25 hold the checksum. They have to be cleared first, because a reader computes
    // the sum with these bytes taken as zero.
    std::fill(page.begin() + 22, page.begin() + 26, 0);
    std::uint32_t crc = 0;
    for (unsigned char byte : page) {
        // Bits are taken from the highest down, so each byte enters at the top of the register.
        // The sum starts at 0 and is not inverted at the end, unlike the CRC-32 used by zip.
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    // Stored lowest byte first: a sum of 0x11223344 is written as 44 33 22 11.
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<unsigned char>(crc >> (8 * i));
    return page;
}

// One whole Ogg stream (first and last page) whose only packet is not Vorbis.
std::vector<unsigned char> flacLikeOggPage() {
    // The signature, version 0 and a flag byte marking the page as both the first (0x02) and the
    // last (0x04) of its stream.
    std::vector<unsigned char> page = {'O', 'g', 'g', 'S', 0, 0x02 | 0x04};
    // Fills the fixed header with zeros up to the segment count, which is byte 26. The checksum
    // stays zero here and is set by withChecksum.
    page.resize(26, 0);
    page[14] = 1;       // stream serial number
    page.push_back(1);  // one segment
    page.push_back(5);  // of five bytes
    // The literal is split because a hex escape takes in as many hex digits as follow it: written
    // in one piece, the F of "FLAC" would become part of the escape.
    for (char c : std::string("\x7F"
                              "FLAC"))
        page.push_back(static_cast<unsigned char>(c));
    return page;
}

struct BadCase {
    const char* label;
    // A plain function pointer, so the table can hold only lambdas without captures. The bytes are
    // built when the test runs, not when the table is set up.
    std::vector<unsigned char> (*bytes)();
    const char* fragment;  // part of the reason the message must give
};

class AudioBadClipTest : public ::testing::TestWithParam<BadCase> {};

// The error has to start with the given name and a colon, and to contain the case's reason
// somewhere after that.
TEST_P(AudioBadClipTest, IsRejectedWithMessageNamingFile) {
    const std::vector<unsigned char> bytes = GetParam().bytes();
    const std::string name = "content/audio/broken.snd";
    const AudioClipLoad load = AudioClip::loadMemory(bytes.data(), bytes.size(), name);
    EXPECT_FALSE(load);
    EXPECT_EQ(load.clip, nullptr);
    EXPECT_EQ(load.error.rfind(name + ": ", 0), 0u) << load.error;
    EXPECT_NE(load.error.find(GetParam().fragment), std::string::npos) << load.error;
}

// The cut at 44 + 100 keeps the header and 100 bytes of sound, so the header still declares 9600.
// The damaged Ogg case overwrites bytes from 3500 on, inside the page that starts at 3384, without
// correcting its checksum. The short RIFF text passes its length of 12 explicitly, because it
// contains zero bytes that would otherwise end the string early.
INSTANTIATE_TEST_SUITE_P(
    Files, AudioBadClipTest,
    ::testing::Values(
        BadCase{"Empty", [] { return std::vector<unsigned char>{}; }, "file is empty"},
        BadCase{"Text", [] { return bytesOf("<html>not sound</html>"); },
                "not a WAV or Ogg Vorbis file (it starts with bytes 3C 68 74 6D)"},
        BadCase{"RiffHeaderOnly", [] { return bytesOf(std::string("RIFF\4\0\0\0WAVE", 12)); },
                "not a readable WAV file"},
        BadCase{"WavCutInHeader", [] { return cut(goodWav(), 30); }, "not a readable WAV file"},
        BadCase{"WavCutInData", [] { return cut(goodWav(), 44 + 100); },
                "is truncated (its data chunk declares 9600 bytes, 100 are present)"},
        BadCase{"WavZeroChannels",
                [] {
                    // Bytes 22 and 23 of the header hold the channel count.
                    return patched(goodWav(), 22, {0, 0});
                },
                "not a readable WAV file"},
        BadCase{"WavUnknownEncoding",
                [] {
                    // Bytes 20 and 21 hold the encoding tag, lowest byte first, so this reads as
                    // 0x1234.
                    return patched(goodWav(), 20, {0x34, 0x12});
                },
                "not a readable WAV file"},
        BadCase{"WavWithoutSamples",
                [] { return encodeWav(nullptr, 0, 2, 48000, WavSampleFormat::Pcm16); },
                "no audio samples"},
        // The fixture is three pages: identification at 0, setup at 58, all audio at 3384.
        BadCase{"OggCutInSetupPage", [] { return cut(goodOgg(), 2000); },
                "is truncated (the Ogg page at byte 58 is incomplete)"},
        BadCase{"OggCutInAudioPage", [] { return cut(goodOgg(), 3384 + 100); },
                "is truncated (the Ogg page at byte 3384 is incomplete)"},
        BadCase{"OggWithoutAudioPage", [] { return cut(goodOgg(), 3384); },
                "is truncated (its last Ogg page does not end the stream)"},
        BadCase{"OggDamagedAudio",
                [] { return patched(goodOgg(), 3500, std::vector<unsigned char>(16, 0xAB)); },
                "has a damaged Ogg page at byte 3384 (checksum mismatch)"},
        BadCase{"OggTrailingBytes",
                [] {
                    auto bytes = goodOgg();
                    bytes.insert(bytes.end(), {'j', 'u', 'n', 'k'});
                    return bytes;
                },
                "has 4 bytes after the end of its Ogg stream"},
        BadCase{"OggNotVorbis", [] { return withChecksum(flacLikeOggPage()); },
                "does not start with a Vorbis header"}),
    [](const auto& info) { return std::string(info.param.label); });

// An empty file name yields the path of the folder itself, which exists but is not a regular file.
// The whole message is compared here, not just a part.
TEST(AudioClipFileTest, UnopenablePathsAreReportedWithThePath) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const struct {
        std::string path;
        const char* fragment;
    } cases[] = {
        {dir.file("missing.ogg"), "cannot open file (not found)"},
        {dir.file(""), "cannot open file (not a regular file)"},
    };
    for (const auto& c : cases) {
        const AudioClipLoad load = AudioClip::loadFile(c.path);
        EXPECT_FALSE(load) << c.path;
        EXPECT_EQ(load.error, c.path + ": " + c.fragment);
    }
}

TEST(AudioClipFileTest, GeneratedSamplesDropOddTailAndNonFiniteValues) {
    // Five values make two stereo pairs, so the last 0.25 has no partner and is dropped. NAN and
    // INFINITY become 0 in place, which leaves the values after them on their own side.
    const auto clip = AudioClip::fromStereoSamples({0.5f, NAN, INFINITY, -0.5f, 0.25f}, "gen");
    ASSERT_EQ(clip->lengthSamples(), 2);
    EXPECT_EQ(clip->data()[0], 0.5f);
    EXPECT_EQ(clip->data()[1], 0.0f);
    EXPECT_EQ(clip->data()[2], 0.0f);
    EXPECT_EQ(clip->data()[3], -0.5f);
}

}  // namespace
}  // namespace engine
