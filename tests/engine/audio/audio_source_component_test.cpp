/*
 * Drives AudioSource components through a whole runtime: scene loading, frames, enabling,
 * destruction and copying. Apart from one test with a real output device and one without an audio
 * service, AudioWorld supplies both the runtime and the service, and each game frame advances the
 * sound by kFrameSamples. Positions are therefore exact sample counts, while expectLevel checks
 * what the mix lets through. Sources that must start on the same sample are started with no frame
 * between them or through playTogether, and reading them against a live device needs holdMix.
 */
#include "engine/audio/audio_source_component.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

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

// A playing source moves by this much for each call of frames(1).
constexpr int kFrameSamples = kMixRate / 60;  // 800

// --- Scene sources ----------------------------------------------------------------------------

TEST(AudioComponentSceneTest, FieldsComeFromTheSceneAndPlayOnAwakeStartsWithIt) {
    TempDir content;
    // 4800 samples last six frames, so a source is still inside its first pass after the single
    // frame run below.
    content.write("sounds/tone.wav", constantWav(4800, 0.25f, -0.25f));
    content.write("scenes/Main.json", R"({"format":1,"name":"Main","objects":[
        {"name":"Awake","components":[{"type":"AudioSource","clip":"sounds/tone.wav",
          "playOnAwake":true,"volume":0.5,"mute":true,"loop":true}]},
        {"name":"Quiet","components":[{"type":"AudioSource","clip":"sounds/tone.wav"}]},
        {"name":"Off","components":[{"type":"AudioSource","enabled":false,
          "clip":"sounds/tone.wav","playOnAwake":true}]},
        {"name":"Sleeping","active":false,"components":[{"type":"AudioSource",
          "clip":"sounds/tone.wav","playOnAwake":true}]},
        {"name":"NoClip","components":[{"type":"AudioSource","clip":null,"playOnAwake":true}]}
    ]})");
    AudioWorld w(content.path());
    w.t.rt.scenes().setBuildList({"Main"});
    LogCapture log;
    Scene* scene = w.t.rt.scenes().loadNow("Main");
    ASSERT_NE(scene, nullptr);
    w.t.frames(1);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_EQ(log.count(LogLevel::Warning), 0);

    auto sourceOf = [&](const char* name) {
        return scene->findRoot(name)->getComponent<AudioSourceComponent>();
    };
    // Being in the mix depends on the component being enabled and its object active, not on having
    // a clip or playing. NoClip is therefore in the mix although play on awake had nothing to
    // start.
    struct Expect {
        const char* name;
        bool playing;
        bool inMix;
    } table[] = {
        {"Awake", true, true},      {"Quiet", false, true},  {"Off", false, false},
        {"Sleeping", false, false}, {"NoClip", false, true},
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(e.name);
        AudioSourceComponent* s = sourceOf(e.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->isPlaying(), e.playing);
        EXPECT_EQ(s->inMix(), e.inMix);
        EXPECT_EQ(s->timeSamples(), e.playing ? kFrameSamples : 0);
    }

    AudioSourceComponent* awake = sourceOf("Awake");
    ASSERT_NE(awake->clip(), nullptr);
    EXPECT_EQ(awake->clip()->name(), "sounds/tone.wav");
    EXPECT_EQ(awake->clip()->lengthSamples(), 4800);
    EXPECT_EQ(awake->clip(), sourceOf("Quiet")->clip());  // one cached clip
    EXPECT_FLOAT_EQ(awake->volume(), 0.5f);
    EXPECT_TRUE(awake->mute());
    EXPECT_TRUE(awake->loop());
    EXPECT_TRUE(awake->playOnAwake());
    EXPECT_DOUBLE_EQ(awake->time(), kFrameSamples / double(kMixRate));
    // Muted, then heard at its volume: the fields reached the source.
    expectLevel(w.mix(64), 0.0f);
    // The clip's 0.25 times the volume of 0.5 gives 0.125. No other source is playing yet, so this
    // level belongs to Awake alone.
    awake->setMute(false);
    expectLevel(w.mix(64), 0.125f);
    // Muted again because the copy made further down is expected to carry the mute with it.
    awake->setMute(true);

    // Waking the disabled and the inactive source starts them, as a scene start would.
    sourceOf("Off")->setEnabled(true);
    scene->findRoot("Sleeping")->setActive(true);
    EXPECT_TRUE(sourceOf("Off")->isPlaying());
    EXPECT_TRUE(sourceOf("Sleeping")->isPlaying());

    // The registered operations.
    AudioSourceComponent* quiet = sourceOf("Quiet");
    ASSERT_NE(quiet->type(), nullptr);
    // Looks the operation up by name on the component's type, so this checks the registration as
    // well as the playing.
    quiet->type()->operation("Play")->call(*quiet, OpArg::none());
    EXPECT_TRUE(quiet->isPlaying());
    quiet->type()->operation("Stop")->call(*quiet, OpArg::none());
    EXPECT_FALSE(quiet->isPlaying());

    // A copy of a live object loads the same clip through the written fields.
    GameObject* copy = w.t.rt.instantiate(*scene->findRoot("Awake"));
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->getComponent<AudioSourceComponent>();
    EXPECT_EQ(copied->clip(), awake->clip());
    EXPECT_FLOAT_EQ(copied->volume(), 0.5f);
    EXPECT_TRUE(copied->mute());
    EXPECT_TRUE(copied->loop());
    EXPECT_TRUE(copied->isPlaying());
    // The position is not among the copied fields: the original has moved on, while the copy
    // starts at its first sample.
    EXPECT_EQ(copied->timeSamples(), 0);
}

// --- Stems in step ----------------------------------------------------------------------------

TEST(AudioComponentStemsTest, FourStemsStartedInOneFrameStayInStepWhileMutesChange) {
    AudioWorld w;
    // A length no whole number of frames makes, so the stems wrap in the middle of frames.
    constexpr std::int64_t kLength = 7001;
    // Powers of two add up exactly in float, and each choice of unmuted stems has a sum of its
    // own. All four together give 0.9375, which stays below full scale.
    constexpr std::array<float, 4> kLevels = {1 / 16.0f, 1 / 8.0f, 1 / 4.0f, 1 / 2.0f};
    std::array<AudioSourceComponent*, 4> stems{};
    // 16 >> i names the stems x16, x8, x4 and x2, matching their levels of 1/16 up to 1/2.
    for (int i = 0; i < 4; ++i)
        stems[i] = w.source("x" + std::to_string(16 >> i),
                            constantClip(kLength, kLevels[i], -kLevels[i]), /*loop=*/true);
    // Something else has been playing a while, so the stems start in the middle of the mix.
    w.source("Other", constantClip(kMixRate, 0.0f, 0.0f))->play();
    // Five frames put the device at sample 4000, so a stem's position cannot be mistaken for the
    // device's own count.
    w.t.frames(5);

    std::int64_t startedAt = 0;
    std::array<bool, 4> muted{};
    for (int frame = 0; frame < 300; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (frame == 0 || frame == 150) {  // a level start, then a reload restarting the stems
            stems[2]->play();              // one stem first, the others later in the frame
            // No frame runs between these calls, so all four stems begin at the same mix sample.
            // The null entry has to be skipped, and playing stems[2] a second time puts it back at
            // 0, where it already was.
            AudioSourceComponent::playTogether({stems[0], stems[1], nullptr, stems[3]});
            stems[2]->play();
            // Positions are measured from here, since the device's count keeps running through the
            // restart at frame 150.
            startedAt = w.audio.device().advancedSamples();
        }
        // Toggles one stem every third frame, in turn: stem 0 at frame 0, stem 1 at frame 3, and
        // stem 0 again at frame 12.
        if (frame % 3 == 0) {
            const int which = (frame / 3) % 4;
            muted[which] = !muted[which];
            stems[which]->setMute(muted[which]);
        }
        w.t.frames(1);
        // Nine frames after a start the device has moved 7200 samples, which puts each stem at
        // 7200 - 7001 = 199. Muted stems have to be there too.
        const std::int64_t expected = (w.audio.device().advancedSamples() - startedAt) % kLength;
        for (auto* s : stems) {
            ASSERT_TRUE(s->isPlaying());
            ASSERT_EQ(s->timeSamples(), expected);
        }
    }
    // 300 frames make 100 toggles, 25 for each stem. That count is odd, so all four end up muted
    // and the sum here is 0; another frame count could change it.
    float heard = 0;
    for (int i = 0; i < 4; ++i)
        if (!muted[i]) heard += kLevels[i];
    expectLevel(w.mix(256), heard);
}

TEST(AudioComponentStemsTest, WithAnOutputDeviceStemsStartedTogetherShareTheirSample) {
    // Uses a bare runtime because headless has to be switched off before the service is installed
    // and picks its clock.
    testing_support::TestRuntime t;
    t.rt.application().headless = false;  // SDL_AUDIODRIVER=dummy gives a real callback thread
    AudioService& audio = AudioService::install(t.rt);
    // A machine that cannot open a device falls back to another clock, which says nothing about
    // this case, so the test is skipped and not failed.
    if (audio.device().clock() != AudioDevice::Clock::Device)
        GTEST_SKIP() << "no audio device here: " << audio.device().fallbackReason();
    std::array<AudioSourceComponent*, 4> stems{};
    for (int i = 0; i < 4; ++i) {
        stems[i] =
            t.rt.createObject("x" + std::to_string(16 >> i))->addComponent<AudioSourceComponent>();
        stems[i]->setClip(constantClip(kMixRate, 0.1f, 0.1f));
        stems[i]->setLoop(true);
    }
    // Here the mix runs on its own thread, and a block could fall between four separate play
    // calls. Starting them in one call keeps them on one sample.
    AudioSourceComponent::playTogether(stems);
    // The device follows real time, so running frames would not move it; the test has to wait. The
    // clip loops, so even a long delay leaves the stems playing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Keeps the mix still while the positions are read one after another. Without it a block could
    // land between two reads and make stems in step look apart.
    auto hold = audio.holdMix();
    // Rules out a device that did not run, in which case four equal zeros would pass the
    // comparison below.
    EXPECT_GT(stems[0]->timeSamples(), 0);
    for (auto* s : stems) EXPECT_EQ(s->timeSamples(), stems[0]->timeSamples());
}

TEST(AudioComponentClockTest, SoundFollowsRealTimeWhateverTheTimeScale) {
    // A scale of 0 stands for a paused game: game time stops, but the music is expected to go on.
    for (float scale : {1.0f, 0.0f, 0.25f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        AudioWorld w;
        auto* music = w.source("Music", constantClip(3 * kMixRate, 0.1f, 0.1f));
        w.t.rt.time().setTimeScale(scale);
        music->play();
        // 60 frames of 800 samples are 48000, one second. The clip lasts three, so it cannot end
        // within the test.
        w.t.frames(60);
        EXPECT_TRUE(music->isPlaying());
        EXPECT_EQ(music->timeSamples(), kMixRate);
        EXPECT_DOUBLE_EQ(music->time(), 1.0);
    }
}

// --- Silence when disabled or destroyed -------------------------------------------------------

TEST(AudioComponentLifetimeTest, DisabledOrDestroyedSourceIsSilentAndLeavesTheMix) {
    enum class Ending { Destroy, DestroyNow, Deactivate, Disable };
    const struct {
        const char* label;
        Ending ending;
    } cases[] = {{"destroy at end of frame", Ending::Destroy},
                 {"destroy now", Ending::DestroyNow},
                 {"object deactivated", Ending::Deactivate},
                 {"component disabled", Ending::Disable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AudioWorld w;
        // The clip loops and the one-shot lasts a second, so neither can run out during the few
        // frames here. Any silence has to come from the ending under test.
        auto* s = w.source("Music", constantClip(kMixRate, 0.25f, -0.25f), /*loop=*/true);
        s->play();
        s->playOneShot(constantClip(kMixRate, 0.25f, -0.25f));
        w.t.frames(2);
        ASSERT_EQ(w.audio.mixer().sourceCount(), 1);
        GameObject* object = &s->gameObject();
        // Taken now because the object pointer must not be used once the object has been
        // destroyed.
        const std::uint64_t id = object->id();
        switch (c.ending) {
            case Ending::Destroy:
                w.t.rt.destroy(object);
                break;
            case Ending::DestroyNow:
                w.t.rt.destroyNow(object);
                break;
            case Ending::Deactivate:
                object->setActive(false);
                break;
            case Ending::Disable:
                s->setEnabled(false);
                break;
        }
        // A plain destroy waits for the end of the frame, so it is checked after the next frame
        // instead.
        if (c.ending != Ending::Destroy) {  // at once, not only when the memory goes
            EXPECT_EQ(w.audio.mixer().sourceCount(), 0);
            EXPECT_FALSE(s->isPlaying());
        }
        w.t.frames(1);
        EXPECT_EQ(w.audio.mixer().sourceCount(), 0);
        expectLevel(w.mix(64), 0.0f);
        w.t.frames(1);
        // The component is gone with its object in these two cases, so nothing below may touch s.
        if (c.ending == Ending::Destroy || c.ending == Ending::DestroyNow) {
            EXPECT_EQ(w.t.rt.objectById(id), nullptr);
            continue;
        }
        // Disabling works as a stop and not as a pause: the position returns to 0 and the one-shot
        // is dropped.
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->oneShotCount(), 0);
        EXPECT_EQ(s->timeSamples(), 0);
        LogCapture log;
        // The refused play is not remembered either. After the source is enabled again below, it
        // still stands stopped.
        s->play();
        EXPECT_FALSE(s->isPlaying());
        EXPECT_TRUE(
            log.contains("AudioSource on \"Music\": cannot play while the source is "
                         "disabled or its object inactive",
                         LogLevel::Warning));
        // Enabled again it rejoins the mix, stopped until asked (it does not play on awake).
        if (c.ending == Ending::Deactivate)
            object->setActive(true);
        else
            s->setEnabled(true);
        EXPECT_TRUE(s->inMix());
        EXPECT_FALSE(s->isPlaying());
        s->play();
        w.t.frames(1);
        // Exactly one frame from the start of the clip, so nothing was left over from before the
        // source was disabled.
        EXPECT_EQ(s->timeSamples(), kFrameSamples);
    }
}

// --- One-shots ----------------------------------------------------------------------------------

TEST(AudioComponentOneShotTest, OneShotsLayerOnTheClipWithoutMovingIt) {
    AudioWorld w;
    auto* s = w.source("Effects", constantClip(kMixRate, 0.125f, -0.125f), /*loop=*/true);
    s->setVolume(0.5f);
    s->play();
    w.t.frames(1);
    // 1600 samples long, so the two frames run below are enough to end both shots.
    const auto shot = constantClip(2 * kFrameSamples, 0.25f, -0.25f);
    s->playOneShot(shot, 1.0f);
    // The second argument scales this shot alone, on top of the source's volume.
    s->playOneShot(shot, 0.5f);
    // A null clip is ignored and takes no slot, which is why the count below is 2.
    s->playOneShot(nullptr);
    EXPECT_EQ(s->oneShotCount(), 2);
    EXPECT_EQ(s->timeSamples(), kFrameSamples);
    // 0.5 * (0.125 + 0.25 + 0.25 * 0.5)
    expectLevel(w.mix(100), 0.25f);
    w.t.frames(2);
    EXPECT_EQ(s->oneShotCount(), 0);
    EXPECT_TRUE(s->isPlaying());
    // With the shots over, the looping clip remains at 0.5 * 0.125 = 0.0625.
    expectLevel(w.mix(100), 0.0625f);
}

TEST(AudioComponentOneShotTest, SceneEffectFromATemplatePlaysAtOnceAndGoesAfterItsClip) {
    AudioWorld w;
    // The template's source has no clip of its own; playOneShot brings one along, so the source
    // can sound while its own clip stays empty.
    Prefab effect{std::make_shared<Json>(Json::parse(
                      R"({"name":"SceneEffect","components":[{"type":"AudioSource"}]})")),
                  "test effect"};
    GameObject* object = w.t.rt.instantiate(effect);
    ASSERT_NE(object, nullptr);
    auto* s = object->getComponent<AudioSourceComponent>();
    const auto clip = constantClip(2 * kFrameSamples, 0.5f, -0.5f);
    s->setVolume(0.5f);
    s->playOneShot(clip);
    // 1600 samples are 1/30 of a second, or two frames. The test runs three, so the delay is over
    // before the checks.
    w.t.rt.destroy(object, static_cast<float>(clip->lengthSeconds()));
    expectLevel(w.mix(10), 0.25f);
    w.t.frames(3);
    EXPECT_EQ(w.t.rt.find("SceneEffect"), nullptr);
    EXPECT_EQ(w.audio.mixer().sourceCount(), 0);
}

// --- Without an audio service -------------------------------------------------------------------

TEST(AudioComponentNoServiceTest, KeepsItsStateStandsStillAndWarnsOnce) {
    testing_support::TestRuntime t;
    auto* s = t.rt.createObject("Music")->addComponent<AudioSourceComponent>();
    s->setClip(constantClip(kMixRate, 0.1f, 0.1f));
    LogCapture log;
    s->play();
    // Three calls run into the absent service, yet the warning may appear once.
    s->play();
    s->playOneShot(constantClip(100, 0.1f, 0.1f));
    t.frames(10);
    // Without a service the source still records that it is playing and holds its one-shot, but
    // nothing moves it, so its position stays at 0.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(s->inMix());
    EXPECT_EQ(s->timeSamples(), 0);
    EXPECT_EQ(s->oneShotCount(), 1);
    ASSERT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains("AudioSource on \"Music\": the runtime has no audio service",
                             LogLevel::Warning));

    // Installed late, the service takes in the sources already enabled.
    AudioService& audio = AudioService::install(t.rt);
    EXPECT_TRUE(s->inMix());
    // A second install returns the service already there, so callers need not check for one first.
    EXPECT_EQ(&AudioService::install(t.rt), &audio);
    t.frames(1);
    // The source starts from 0 when the service arrives; the ten frames without one are not made
    // up for.
    EXPECT_EQ(s->timeSamples(), kFrameSamples);
}

}  // namespace
}  // namespace engine
