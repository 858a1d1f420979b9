/*
 * Checks the audio service on a headless runtime, where game frames drive the mix in place of an
 * output device. The first tests cover the service itself: the clock it picks, the single line it
 * logs and the master volume over two sources. The rest treat clips as content: a path goes
 * through the runtime's assets to a decoded clip, and a scene's clip field reaches the same assets
 * by its path. A bad clip field has to end in one error and a runtime with no objects left in it.
 */
#include "engine/audio/audio_service.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/audio/audio_clip_asset.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "tests/engine/audio/audio_world.h"

namespace engine {
namespace {

using audio_test::AudioWorld;
using audio_test::constantClip;
using audio_test::constantWav;
using audio_test::expectLevel;
using testing_support::TempDir;
using testing_support::TestRuntime;

TEST(AudioServiceTest, HeadlessRunsOnTheGameClockAndSaysSoOnce) {
    TestRuntime t;
    // The capture has to exist before install, because the line is logged during that call.
    LogCapture log;
    AudioService& audio = AudioService::install(t.rt);
    EXPECT_EQ(audio.device().clock(), AudioDevice::Clock::Game);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
    EXPECT_EQ(log.lines()[0].text,
              "audio: no output device (headless); sound runs on the game clock and is not heard");
    t.frames(3);
    // Three frames at 48000 / 60 = 800 samples each move the device by 2400 samples.
    EXPECT_EQ(audio.device().advancedSamples(), 3 * kMixRate / 60);
}

TEST(AudioServiceTest, MasterVolumeScalesTheWholeMixWithinZeroToOne) {
    // Values outside the range land on its nearer end, so 2 acts as 1 and -1 as 0. NaN has no
    // nearer end and has to give silence.
    const struct {
        float set;
        float expected;
    } cases[] = {{0.5f, 0.5f}, {1.0f, 1.0f},  {2.0f, 1.0f},
                 {0.0f, 0.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE("master volume " + std::to_string(c.set));
        AudioWorld w;
        w.source("A", constantClip(kMixRate, 0.25f, -0.25f))->play();
        w.source("B", constantClip(kMixRate, 0.125f, -0.125f))->play();
        w.audio.setMasterVolume(c.set);
        EXPECT_EQ(w.audio.masterVolume(), c.expected);
        // The two clips add up to 0.25 + 0.125 = 0.375 before the master volume, so a setting of
        // 0.5 gives 0.1875 and a setting of 2 still gives 0.375.
        expectLevel(w.mix(32), 0.375f * c.expected);
    }
}

// --- Clips as content
// -----------------------------------------------------------------------------

TEST(AudioClipAssetTest, LoadsByContentPathOnceAndNamesTheClipByIt) {
    TempDir content;
    content.write("sounds/Tone.WAV", constantWav(480, 0.5f, -0.5f));
    TestRuntime t(content.path());
    std::string error;
    auto clip = t.rt.assets().get<AudioClip>("sounds/Tone.WAV", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->name(), "sounds/Tone.WAV");
    EXPECT_EQ(clip->lengthSamples(), 480);
    EXPECT_EQ(clip->data()[0], 0.5f);
    // The first handle is still held here, so this shows that a clip in use is shared, not that it
    // stays loaded after its last handle goes.
    EXPECT_EQ(t.rt.assets().get<AudioClip>("sounds/Tone.WAV", error), clip);
}

TEST(AudioClipAssetTest, BadClipFieldIsOneErrorNamingSceneObjectFieldAndFile) {
    const struct {
        // Pasted into the scene as raw JSON, so strings carry their own quotes and 12 arrives as a
        // number.
        const char* value;  // the field's JSON
        const char* expected;
    } cases[] = {
        {R"("sounds/missing.wav")", "sounds/missing.wav: cannot open file (not found)"},
        {R"("sounds/notes.txt")",
         "sounds/notes.txt: not an audio clip (expected a .wav or .ogg file)"},
        {R"("sounds/broken.wav")", "sounds/broken.wav: is not a WAV or Ogg Vorbis file"},
        {R"("sounds/empty.ogg")", "sounds/empty.ogg: file is empty"},
        {R"("sounds/folder.wav")", "sounds/folder.wav: cannot open file (not a regular file)"},
        {R"("../outside.wav")", "asset path \"../outside.wav\" leaves the content folder"},
        {"12", "expected the content path of a .wav or .ogg clip, got 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TempDir content;
        content.write("sounds/notes.txt", "not a sound");
        content.write("sounds/broken.wav", "hello");
        content.write("sounds/empty.ogg", "");
        // A folder with a clip's extension passes the name check and has to fail when it is
        // opened.
        std::filesystem::create_directories(content.path() / "sounds/folder.wav");
        content.write("scenes/Bad.json",
                      std::string(R"({"format":1,"objects":[{"name":"Music","components":[)") +
                          R"({"type":"AudioSource","clip":)" + c.value + "}]}]}");
        AudioWorld w(content.path());
        w.t.rt.scenes().setBuildList({"Bad"});
        // Starts after the files and the world are set up, so the count below covers the load
        // alone.
        LogCapture log;
        // One bad field fails the whole scene, not just the component that holds it.
        EXPECT_EQ(w.t.rt.scenes().loadNow("Bad"), nullptr);
        ASSERT_EQ(log.count(LogLevel::Error), 1);
        const std::string& text = log.lines().back().text;
        EXPECT_NE(text.find("scenes/Bad.json: object \"Music\": component \"AudioSource\": "
                            "field \"clip\": "),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        // The object and its source may not outlive the failed load.
        EXPECT_EQ(w.t.rt.objectCount(), 0);
        EXPECT_EQ(w.audio.mixer().sourceCount(), 0);
    }
}

TEST(AudioClipAssetTest, ClipFieldWritesItsContentPathOrNull) {
    using Codec = FieldCodec<std::shared_ptr<const AudioClip>>;
    EXPECT_EQ(Codec::write(nullptr), Json(nullptr));
    TempDir content;
    content.write("a.ogg.wav", constantWav(10, 0.1f, 0.1f));
    TestRuntime t(content.path());
    FieldContext ctx;
    // The context is the one argument that leads read to the runtime, and so to the content
    // folder.
    ctx.runtime = &t.rt;
    // Starts out holding a clip, so the null after the first read has to come from the read.
    std::shared_ptr<const AudioClip> clip = constantClip(4, 0.1f, 0.1f);
    ASSERT_TRUE(Codec::read(Json(""), clip, ctx)) << ctx.error;  // empty: no clip
    EXPECT_EQ(clip, nullptr);
    ASSERT_TRUE(Codec::read(Json("a.ogg.wav"), clip, ctx)) << ctx.error;
    EXPECT_EQ(Codec::write(clip), Json("a.ogg.wav"));
    std::shared_ptr<AudioClip> mutableHandle;
    ASSERT_TRUE(
        FieldCodec<std::shared_ptr<AudioClip>>::read(Json("a.ogg.wav"), mutableHandle, ctx));
    // Handles to const and to mutable clips have separate codecs but must yield the same loaded
    // clip.
    EXPECT_EQ(mutableHandle, clip);
}

}  // namespace
}  // namespace engine
