// Streamed clips (long Ogg Vorbis stereo at the mix rate) play sample for sample like the same
// file decoded whole, through every way a source moves: from the start, seeks, restarts,
// loops, stops and one-shots; a moved source carries its decoder along.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_format.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "tests/engine/audio/audio_test_helpers.h"

namespace engine {
namespace {

const std::string kSweep = std::string(RESOLUTE_FIXTURES) + "/audio/sweep_stereo_48k_9s.ogg";

// The reference: the file decoded straight through by the Vorbis decoder.
const std::vector<float>& reference() {
    // Decoded on first use and then shared by the tests. If the file does not open, the loop is
    // skipped and the result is empty.
    static const std::vector<float> samples = [] {
        int error = 0;
        stb_vorbis* v = stb_vorbis_open_filename(kSweep.c_str(), &error, nullptr);
        std::vector<float> out, chunk(2 * 4096);
        while (v) {
            // The call takes the room in floats but returns samples per channel, so `got` stands
            // for 2 * got floats; zero means the end of the file.
            const int got =
                stb_vorbis_get_samples_float_interleaved(v, 2, chunk.data(), int(chunk.size()));
            if (got <= 0) break;
            out.insert(out.end(), chunk.begin(), chunk.begin() + 2 * got);
        }
        if (v) stb_vorbis_close(v);
        return out;
    }();
    return samples;
}

// One clip shared by the tests, null if loading failed, which is why they assert it before use.
// Sources playing it must not disturb each other, as each test expects to start from its own
// position.
std::shared_ptr<const AudioClip> sweep() {
    static const std::shared_ptr<const AudioClip> clip = AudioClip::loadFile(kSweep).clip;
    return clip;
}

// Checks `got` (interleaved) against the reference from frame `from` on, wrapping at the end.
void expectReference(const std::vector<float>& got, std::int64_t from, const char* what) {
    // The reference must hold at least one frame, since its length is the modulus below. A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
    const auto& ref = reference();
    const std::int64_t length = static_cast<std::int64_t>(ref.size()) / 2;
    for (std::size_t k = 0; k < got.size(); ++k) {
        // k / 2 is the frame and k % 2 the channel. With `from` = length - 700, k = 1401 gives
        // frame (length - 700 + 700) % length = 0, right channel.
        const std::int64_t frame = (from + static_cast<std::int64_t>(k / 2)) % length;
        ASSERT_NEAR(got[k], ref[2 * frame + k % 2], 1e-6f) << what << ", sample " << k;
    }
}

TEST(StreamedClip, LongStereoOggAtTheMixRateIsStreamedWithItsExactLength) {
    ASSERT_TRUE(sweep());
    EXPECT_TRUE(sweep()->streamed());
    // A streamed clip has no block of decoded samples to point at, so code that reads data() must
    // check streamed() first.
    EXPECT_EQ(sweep()->data(), nullptr);
    EXPECT_EQ(sweep()->lengthSamples() * 2, static_cast<std::int64_t>(reference().size()));
    // Short or other-format files are decoded whole as before.
    auto shortClip = AudioClip::loadFile(std::string(RESOLUTE_FIXTURES) +
                                         "/audio/tone_left_only_stereo_48k.ogg");
    ASSERT_TRUE(shortClip) << shortClip.error;
    EXPECT_FALSE(shortClip.clip->streamed());
    EXPECT_NE(shortClip.clip->data(), nullptr);
}

TEST(StreamedClip, EveryLoaderStreamsTheSameBytesAndATakenImageIsKeptNotCopied) {
    ASSERT_TRUE(sweep());
    std::ifstream in(kSweep, std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
    // The clip holds the encoded file in full, so the sizes agree byte for byte.
    ASSERT_EQ(file.size(), sweep()->encodedSize());

    const AudioClipLoad copied = AudioClip::loadMemory(file.data(), file.size(), "sweep.ogg");
    std::vector<unsigned char> image = file;
    // Taken before the move: moving a vector hands over its buffer, so finding the same address in
    // the clip later proves that no copy was made along the way. `file` stays intact for the
    // comparisons.
    const unsigned char* imageBytes = image.data();
    const AudioClipLoad taken = AudioClip::loadBytes(std::move(image), "sweep.ogg");
    for (const AudioClipLoad* load : {&copied, &taken}) {
        ASSERT_TRUE(*load) << load->error;
        EXPECT_TRUE(load->clip->streamed());
        EXPECT_EQ(load->clip->lengthSamples(), sweep()->lengthSamples());
        // Has to be an ASSERT, because std::equal below reads as many bytes from the clip as
        // `file` has.
        ASSERT_EQ(load->clip->encodedSize(), file.size());
        EXPECT_TRUE(std::equal(file.begin(), file.end(), load->clip->encodedData()));
    }
    EXPECT_NE(copied.clip->encodedData(), file.data()) << "loadMemory leaves the caller's bytes";
    EXPECT_EQ(taken.clip->encodedData(), imageBytes) << "loadBytes keeps the image it was given";

    // A damaged image is refused the same way whichever loader reads it.
    std::vector<unsigned char> damaged = file;
    // Ogg pages carry a checksum, so one inverted byte in the middle is enough to have the image
    // refused at load time, before anything plays.
    damaged[damaged.size() / 2] ^= 0xFF;
    const AudioClipLoad badCopy = AudioClip::loadMemory(damaged.data(), damaged.size(), "bad.ogg");
    const AudioClipLoad badTaken = AudioClip::loadBytes(damaged, "bad.ogg");
    EXPECT_FALSE(badCopy);
    EXPECT_EQ(badTaken.error, badCopy.error);
    EXPECT_NE(badCopy.error.find("checksum mismatch"), std::string::npos) << badCopy.error;
}

TEST(StreamedClip, PlaysLikeTheWholeDecodeThroughSeeksRestartsAndLoops) {
    ASSERT_TRUE(sweep());
    const std::int64_t length = sweep()->lengthSamples();
    Mixer mixer;
    AudioSource source;
    source.setClip(sweep());
    source.setLoop(true);
    mixer.registerSource(&source);
    source.play();
    expectReference(audio_test::mixSamples(mixer, 3000), 0, "from the start");

    // The source is playing, so its decoder stands at frame 3000 and has to be brought to the
    // exact target; landing even one frame off would show in the comparison.
    source.setPositionSamples(length / 2 + 17);
    expectReference(audio_test::mixSamples(mixer, 2500), length / 2 + 17, "after a seek");

    source.play();  // already playing: from the start again
    expectReference(audio_test::mixSamples(mixer, 1000), 0, "after a restart");

    source.setPositionSamples(length - 700);
    expectReference(audio_test::mixSamples(mixer, 2000), length - 700, "across the loop point");
    // 700 of the 2000 samples finish the first pass and the other 1300 come from the next one.
    EXPECT_EQ(source.positionSamples(), 1300);

    // Stopping gives up the position, so the play that follows begins at sample 0 and not at 1300.
    source.stop();
    source.play();
    expectReference(audio_test::mixSamples(mixer, 500), 0, "after a stop");
}

TEST(StreamedClip, AMutedStreamKeepsItsPlace) {
    ASSERT_TRUE(sweep());
    Mixer mixer;
    AudioSource source;
    source.setClip(sweep());
    mixer.registerSource(&source);
    source.play();
    source.setMuted(true);
    // The position runs on in silence: after 4000 muted samples the stream must come back at frame
    // 4000, not at frame 0 where the mute began.
    const std::vector<float> silent = audio_test::mixSamples(mixer, 4000);
    for (float v : silent) ASSERT_EQ(v, 0.0f);
    source.setMuted(false);
    expectReference(audio_test::mixSamples(mixer, 1500), 4000, "after the mute");
}

// A muted stream is not decoded; where it comes back in, after a seek or a loop made while
// silent, it picks up at the very sample it would have reached.
TEST(StreamedClip, SeeksAndLoopsWhileMutedLandWhereTheyShould) {
    ASSERT_TRUE(sweep());
    const std::int64_t length = sweep()->lengthSamples();
    struct Case {
        const char* what;
        std::int64_t seekTo;  // while muted; -1: no seek
        int silentFrames;
        std::int64_t heardFrom;
    };
    // The second row traces as length - 500 + 2000 = length + 1500, which wraps to frame 1500. The
    // others do not reach the end, so the silent frames are simply added to the seek target.
    const Case cases[] = {
        {"a seek while muted", length / 3, 3000, length / 3 + 3000},
        {"muted across the loop point", length - 500, 2000, 1500},
        {"a seek to the start while muted", 0, 100, 100},
    };
    for (const Case& c : cases) {
        Mixer mixer;
        AudioSource source;
        source.setClip(sweep());
        source.setLoop(true);
        mixer.registerSource(&source);
        source.play();
        // Sounding first gives the decoder a place of its own, frame 1000, that is out of date
        // once the source has moved on in silence. Without this the cases would not show whether
        // it catches up.
        audio_test::mixSamples(mixer, 1000);
        source.setMuted(true);
        if (c.seekTo >= 0) source.setPositionSamples(c.seekTo);
        for (float v : audio_test::mixSamples(mixer, c.silentFrames)) ASSERT_EQ(v, 0.0f) << c.what;
        source.setMuted(false);
        expectReference(audio_test::mixSamples(mixer, 1500), c.heardFrom, c.what);
    }
}

TEST(StreamedClip, AnUnloopedStreamStopsAtItsEnd) {
    ASSERT_TRUE(sweep());
    const std::int64_t length = sweep()->lengthSamples();
    Mixer mixer;
    AudioSource source;
    source.setClip(sweep());
    mixer.registerSource(&source);
    // Seeking comes before play() because a stopped source starts from the position it was given,
    // whereas play() on a playing source goes back to the start.
    source.setPositionSamples(length - 300);
    source.play();
    const std::vector<float> out = audio_test::mixSamples(mixer, 1000);
    // The 300 frames left are 600 interleaved floats; the rest of the block must be silence, not a
    // wrap to the start.
    expectReference(std::vector<float>(out.begin(), out.begin() + 600), length - 300, "the end");
    for (std::size_t k = 600; k < out.size(); ++k) ASSERT_EQ(out[k], 0.0f) << k;
    EXPECT_FALSE(source.isPlaying());
}

TEST(StreamedClip, OneShotsOfAStreamedClipEachDecodeTheirOwnWay) {
    ASSERT_TRUE(sweep());
    Mixer mixer;
    AudioSource source;
    mixer.registerSource(&source);
    source.playOneShot(sweep());
    audio_test::mixSamples(mixer, 1000);
    source.playOneShot(sweep());  // a second voice, 1000 samples behind the first
    // 1000 frames are 2000 floats, so the first voice is at ref[2000 + k] while the second is at
    // ref[k]. A decoder shared by both could not give this sum. The plain addition also relies on
    // the sum staying below the limiter's ceiling.
    const std::vector<float> both = audio_test::mixSamples(mixer, 800);
    const auto& ref = reference();
    for (std::size_t k = 0; k < both.size(); ++k)
        ASSERT_NEAR(both[k], ref[2000 + k] + ref[k], 1e-5f) << k;
    // Voices are counted while they sound, and neither has reached the end of the clip yet.
    EXPECT_EQ(source.oneShotCount(), 2);
}

TEST(StreamedClip, AMovedSourceGoesOnFromWhereItWas) {
    ASSERT_TRUE(sweep());
    Mixer mixer;
    AudioSource first;
    first.setClip(sweep());
    mixer.registerSource(&first);
    first.play();
    audio_test::mixSamples(mixer, 1200);
    // `second` is never registered or started here: the move itself must hand over the mixer
    // registration, the clip, the playing state and the position. The mixer has to end up with the
    // new object, or this block would be silent.
    AudioSource second(std::move(first));
    expectReference(audio_test::mixSamples(mixer, 900), 1200, "after the move");
}

}  // namespace
}  // namespace engine
