// The sound manager on the fixture level and a menu scene: the surviving instance, music
// choice per scene, plain and scene effects, stems, volumes, toggles and the volume sliders.
#include <gtest/gtest.h>

#include <cmath>

#include "Audio/EffectPlay.h"
#include "Audio/SoundManager.h"
#include "Audio/VolumeSlider.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "game/ratio/ratio_level.h"

using ratio_test::Level;
using ratio_test::TraceRecorder;

namespace {

// From the highest ratio to the lowest; x16 is also the reference that the others are compared
// with.
std::vector<engine::AudioSourceComponent*> stems(SoundManager& s) {
    return {s.x16, s.x8, s.x4, s.x2};
}

// Counts by name over the whole runtime, which shows whether a sound object was reused or a new
// one was made.
int countObjects(engine::Runtime& rt, const std::string& name) {
    int n = 0;
    rt.visitObjects([&](engine::GameObject& o) {
        if (o.name == name) ++n;
        return true;
    });
    return n;
}

// One-shots still sounding on the scene-effect sound objects.
int sceneEffectsSounding(engine::Runtime& rt) {
    int n = 0;
    rt.visitObjects([&](engine::GameObject& o) {
        if (o.name == "SceneSound")
            n += o.getComponent<engine::AudioSourceComponent>()->oneShotCount();
        return true;
    });
    return n;
}

TEST(SoundManagerLife, TheFirstManagerSurvivesSceneLoadsAndALaterCopyRemovesItself) {
    Level level;
    SoundManager* first = SoundManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->soundClip.size(), 4u);
    // These three volumes come with the fixture level, and later tests build on them: 0.8 for
    // music, 0.6 for effects and 0.9 for master.
    EXPECT_FLOAT_EQ(first->musicVol, 0.8f);
    EXPECT_FLOAT_EQ(first->effectsVol, 0.6f);
    EXPECT_FLOAT_EQ(first->MasterVol, 0.9f);
    level.rt().scenes().load("Menu");
    // Gives the scene switch and the removal of a second manager time to happen before the checks.
    level.frames(2);
    EXPECT_EQ(SoundManager::Instance(), first);
    EXPECT_FALSE(first->destroyed());
    // Instance() alone would not show a copy that stayed in the scene without being used; the
    // count does.
    EXPECT_EQ(countObjects(level.rt(), "SoundManager"), 1);
}

TEST(SoundManagerMusic, ALevelPlaysOnlyTheStemsInStepAtTheMusicVolumeAndAMenuPlaysTrackOne) {
    // Created before the level, so it also hears what the level does while it loads. The single
    // line expected further down therefore proves that starting the stems, twice over, is not
    // traced as a sound.
    TraceRecorder trace;
    Level level;
    SoundManager& s = level.sound();
    for (auto* stem : stems(s)) {
        EXPECT_TRUE(stem->isPlaying());
        EXPECT_FLOAT_EQ(stem->volume(), 0.8f);
    }
    EXPECT_FALSE(s._musicSource->isPlaying());
    level.frames(10);
    // Sample positions are whole numbers, so being in step is checked exactly and not within a
    // tolerance.
    for (auto* stem : stems(s)) EXPECT_EQ(stem->timeSamples(), s.x16->timeSamples());
    // Taken after ten frames. Following the reload and one more frame the position must be lower,
    // which can only come from a restart.
    const double playedFor = s.x16->time();

    level.rt().scenes().load("RatioLevel");  // a level restarts its stems from the beginning
    level.frames(1);
    EXPECT_LT(s.x16->time(), playedFor);
    EXPECT_TRUE(s.x16->isPlaying());

    level.rt().scenes().load("Menu");
    level.frames(1);
    for (auto* stem : stems(s)) EXPECT_FALSE(stem->isPlaying());
    EXPECT_TRUE(s._musicSource->isPlaying());
    EXPECT_EQ(s._musicSource->clip(), s.soundClip.at("1"));
    EXPECT_EQ(trace.of("sound"), std::vector<std::string>{"sound key=1 kind=music"});
    // Lets the menu track move off zero, so that the comparison below is not merely between two
    // zeros.
    level.frames(6);
    EXPECT_GT(s.returnTime(), 0.0f);
    EXPECT_FLOAT_EQ(s.returnTime(), static_cast<float>(s._musicSource->time()));
}

TEST(SoundManagerClips, AClipGivenDirectlyPlaysAsItsKeyWouldAndIsTracedByItsKeyOrItsName) {
    Level level;
    SoundManager& s = level.sound();
    TraceRecorder trace;
    const auto listed = s.soundClip.at("7");
    // Stereo takes two floats per sample frame, so 2 * kMixRate floats last one second. The name
    // given here is what the trace shows, as the clip is not in soundClip.
    const auto unlisted = engine::AudioClip::fromStereoSamples(
        std::vector<float>(std::size_t(2 * engine::kMixRate), 0.25f), "unlisted");

    s.MusicPlayClip(unlisted);
    level.frames(6);
    ASSERT_GT(s._musicSource->time(), 0.0);
    s.MusicPlayClip(listed);  // the track before stops; the new one starts from the top
    EXPECT_EQ(s._musicSource->clip(), listed);
    EXPECT_TRUE(s._musicSource->isPlaying());
    // No frame has run since the call, so the position is exactly zero.
    EXPECT_EQ(s._musicSource->time(), 0.0);

    s.EffectPlayClip(listed);
    s.EffectPlayClip(unlisted);  // a plain effect cuts the one still sounding
    EXPECT_EQ(s._effectsSource->oneShotCount(), 1);
    // The clip taken from the list is traced as "7", the key it is stored under, although it was
    // passed in without that key.
    EXPECT_EQ(trace.of("sound"), (std::vector<std::string>{
                                     "sound key=unlisted kind=music", "sound key=7 kind=music",
                                     "sound key=7 kind=effect", "sound key=unlisted kind=effect"}));
}

TEST(SoundManagerEffects, APlainEffectCutsTheOneBeforeWhileSceneEffectsOverlap) {
    Level level;
    SoundManager& s = level.sound();
    TraceRecorder trace;
    s.EffectPlayStr("7");
    s.EffectPlayStr("8");
    // The second effect replaced the first; were they to overlap, the count would be 2.
    EXPECT_EQ(s._effectsSource->oneShotCount(), 1);

    // The first scene effect starts at volume 0.6 and unmuted. Volume and mute are changed before
    // the second one starts, so any later link between the voices and the effects source would
    // show up in the checks below.
    s.SceneEffectPlayStr("7");
    s.ChangeVolumeEffect(0.2f);
    s._effectsSource->setMute(true);
    s.SceneEffectPlayStr("8");
    std::vector<engine::AudioSourceComponent*> voices;
    level.rt().visitObjects([&](engine::GameObject& o) {
        if (o.name == "SceneSound")
            voices.push_back(o.getComponent<engine::AudioSourceComponent>());
        return true;
    });
    // Both entries are indexed next, so a wrong count must stop the test.
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0]->oneShotCount(), 1);
    EXPECT_EQ(voices[1]->oneShotCount(), 1);
    // Each keeps the volume and mute it started with.
    EXPECT_FLOAT_EQ(voices[0]->volume(), 0.6f);
    EXPECT_FALSE(voices[0]->mute());
    EXPECT_FLOAT_EQ(voices[1]->volume(), 0.2f);
    EXPECT_TRUE(voices[1]->mute());
    EXPECT_EQ(trace.of("sound"),
              (std::vector<std::string>{"sound key=7 kind=effect", "sound key=8 kind=effect",
                                        "sound key=7 kind=scene", "sound key=8 kind=scene"}));

    // A long clip shows the cut: it still sounds just before five seconds, not just after.
    auto longClip = engine::AudioClip::fromStereoSamples(
        std::vector<float>(std::size_t(2 * engine::kMixRate * 8), 0.25f), "long");
    // The clip lasts eight seconds, so silence after five can only come from the cut and not from
    // the clip ending.
    s.SceneEffectPlayClip(longClip);
    ASSERT_EQ(countObjects(level.rt(), "SceneSound"), 3);
    // At sixty frames a second these 295 frames are about 4.9 seconds; the ten that follow make
    // 305, or about 5.1.
    level.frames(5 * 60 - 5);
    // At least one, because the two shorter effects may have played out by now.
    EXPECT_GE(sceneEffectsSounding(level.rt()), 1);
    level.frames(10);  // five seconds after they started, every scene effect is cut
    EXPECT_EQ(sceneEffectsSounding(level.rt()), 0);
    // Their objects wait for the next effects: three more need no new object, a fourth does.
    for (int i = 0; i < 3; ++i) s.SceneEffectPlayStr("7");
    EXPECT_EQ(countObjects(level.rt(), "SceneSound"), 3);
    s.SceneEffectPlayStr("8");
    EXPECT_EQ(countObjects(level.rt(), "SceneSound"), 4);

    // A scene switch ends the effects still sounding; its effects reuse the same objects.
    s.SceneEffectPlayClip(longClip);
    EXPECT_EQ(countObjects(level.rt(), "SceneSound"), 5);
    level.rt().scenes().load("Menu");
    level.frames(1);
    EXPECT_EQ(sceneEffectsSounding(level.rt()), 0);
    s.SceneEffectPlayStr("8");
    // The switch silenced the voices but kept their objects, so the count stays at five.
    EXPECT_EQ(countObjects(level.rt(), "SceneSound"), 5);
}

TEST(SoundManagerEffects, QuickRepeatsOfOneEffectRestartItsOldestVoiceInsteadOfStacking) {
    Level level;
    SoundManager& s = level.sound();
    // Two one-second effects, longer than the presses take, so every voice would still sound.
    auto tone = [](float level) {
        return engine::AudioClip::fromStereoSamples(
            std::vector<float>(std::size_t(2 * engine::kMixRate), level), "tone");
    };
    const auto up = tone(0.5f), down = tone(0.4f);
    const int cap = SoundManager::kMaxVoicesPerEffect;
    // Twelve ratio presses a frame apart, up and down in turn.
    for (int press = 0; press < 12; ++press) {
        // Six presses fall to each clip: even ones play up, odd ones play down.
        s.SceneEffectPlayClip(press % 2 ? down : up);
        level.frames(1);
        EXPECT_LE(sceneEffectsSounding(level.rt()), 2 * cap) << "press " << press;
    }
    // The exact total shows that the cap is reached as well as kept: a repeat restarts a voice and
    // does not go silent.
    EXPECT_EQ(sceneEffectsSounding(level.rt()), 2 * cap);
    EXPECT_EQ(countObjects(level.rt(), "SceneSound"), 2 * cap);  // the restarted ones reused
    // Another effect is not held back by the two that reached the cap.
    s.SceneEffectPlayStr("9");
    EXPECT_EQ(sceneEffectsSounding(level.rt()), 2 * cap + 1);
    // What the twelve presses add up to stays under full scale.
    auto& mixer = level.rt().service<engine::AudioService>()->mixer();
    // A tenth of a second of stereo. The buffer is sized in floats, while mix counts sample
    // frames, hence the factor of two here and not in the call.
    std::vector<float> out(std::size_t(2 * engine::kMixRate / 10));
    mixer.mix(out.data(), engine::kMixRate / 10);
    // The assertion ends the test at the first bad sample; an expectation could report thousands.
    for (float v : out) ASSERT_LT(std::fabs(v), 1.0f);
}

TEST(SoundManagerEffects, AnEffectThatHasPlayedOutFreesItsObjectBeforeItsFiveSeconds) {
    Level level;
    SoundManager& s = level.sound();
    // A tenth of a second, played every half second for ten seconds (a player jumping): each
    // object is free again long before five seconds, so one serves them all and the scene
    // graph does not change under the player's feet.
    const auto blip = engine::AudioClip::fromStereoSamples(
        std::vector<float>(std::size_t(2 * engine::kMixRate / 10), 0.25f), "blip");
    // Twenty rounds of 30 frames make the ten seconds. The blip needs about 6 of its 30 frames,
    // which leaves its object free for the next round.
    for (int i = 0; i < 20; ++i) {
        s.SceneEffectPlayClip(blip);
        // Checked right after the start: the new blip sounds and the one before has ended.
        EXPECT_EQ(sceneEffectsSounding(level.rt()), 1) << "effect " << i;
        level.frames(30);
    }
    EXPECT_EQ(countObjects(level.rt(), "SceneSound"), 1);
    EXPECT_EQ(sceneEffectsSounding(level.rt()), 0);
}

TEST(SoundManagerEffects, AnUnknownKeyPlaysAndReportsNothing) {
    Level level;
    SoundManager& s = level.sound();
    TraceRecorder trace;
    // Starts after the level is up, so messages from loading it do not count.
    engine::LogCapture log;
    s.MusicPlayStr("nope");
    s.EffectPlayStr("nope");
    s.SceneEffectPlayStr("nope");
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(countObjects(level.rt(), "SceneSound"), 0);
    EXPECT_EQ(s._effectsSource->oneShotCount(), 0);
}

TEST(SoundManagerStems, MuteAndReleaseReachOnlyTheStemOfTheirRatio) {
    Level level;
    SoundManager& s = level.sound();
    // Ratios without a stem are paired with nullptr, which equals none of the four, so the same
    // checks then expect that nothing changes.
    const std::pair<int, engine::AudioSourceComponent*> table[] = {
        {16, s.x16}, {8, s.x8}, {4, s.x4}, {2, s.x2}, {1, nullptr}, {3, nullptr}, {0, nullptr}};
    for (auto [ratio, stem] : table) {
        // Every round starts from a known state, all unmuted for the mute and all muted for the
        // release, so a call that reaches the wrong stem shows.
        for (auto* st : stems(s)) st->setMute(false);
        s.MuteSound(ratio);
        for (auto* st : stems(s)) EXPECT_EQ(st->mute(), st == stem) << ratio;
        for (auto* st : stems(s)) st->setMute(true);
        s.ReleaseMuteSound(ratio);
        for (auto* st : stems(s)) EXPECT_EQ(st->mute(), st != stem) << ratio;
    }
}

TEST(SoundManagerVolumes, VolumesAndTogglesReachTheirSources) {
    Level level;
    SoundManager& s = level.sound();
    s.ChangeVolumeMusic(0.4f);
    EXPECT_FLOAT_EQ(s.ReturnVolumeMusic(), 0.4f);
    EXPECT_FLOAT_EQ(s._musicSource->volume(), 0.4f);
    for (auto* stem : stems(s)) EXPECT_FLOAT_EQ(stem->volume(), 0.4f);
    s.ChangeVolumeEffect(0.3f);
    EXPECT_FLOAT_EQ(s.ReturnVolumeEffect(), 0.3f);
    EXPECT_FLOAT_EQ(s._effectsSource->volume(), 0.3f);
    s.ChangeVolumeMaster(0.2f);
    EXPECT_FLOAT_EQ(s.ReturnVolumeMaster(), 0.2f);
    EXPECT_FLOAT_EQ(s._MasterSource->volume(), 0.2f);
    // The master volume goes to its own source and does not rewrite the music volume set earlier.
    EXPECT_FLOAT_EQ(s._musicSource->volume(), 0.4f);

    s.ToggleMusic();  // the stems keep sounding
    EXPECT_TRUE(s._musicSource->mute());
    for (auto* stem : stems(s)) EXPECT_FALSE(stem->mute());
    s.ToggleEffects();
    // Toggled twice, to show that the call flips the mute and does not simply set it.
    EXPECT_TRUE(s._effectsSource->mute());
    s.ToggleEffects();
    EXPECT_FALSE(s._effectsSource->mute());
}

/// A slider with a VolumeSlider bound to it, past its first frame.
struct SliderRig {
    // The flags and the slider are set before the component is added, since its first frame reads
    // them. The object owns both components, so the raw pointers kept here last no longer than the
    // level.
    SliderRig(Level& level, bool effects, bool music, bool master, bool environment,
              bool withSlider = true) {
        engine::GameObject* o = level.rt().createObject("Options");
        if (withSlider) slider = o->addComponent<engine::Slider>();
        auto v = std::make_unique<VolumeSlider>();
        v->_slider = slider;
        v->_toggleEffects = effects;
        v->_toggleMusic = music;
        v->_toggleMasterVolume = master;
        v->_enenvironment = environment;
        volume = static_cast<VolumeSlider*>(o->addComponent(std::move(v)));
        level.frames(1);
    }
    engine::Slider* slider = nullptr;
    VolumeSlider* volume = nullptr;
};

TEST(VolumeSliders, TheMasterSliderSetsAllThreeVolumesButOnlyTheMasterAtStart) {
    Level level;
    SoundManager& s = level.sound();
    SliderRig rig(level, false, false, true, false);
    // On the first frame the slider takes over the current master volume, 0.9, and the other two
    // volumes keep their fixture values.
    EXPECT_FLOAT_EQ(rig.slider->value, 0.9f);
    EXPECT_FLOAT_EQ(s.MasterVol, 0.9f);
    EXPECT_FLOAT_EQ(s.musicVol, 0.8f);
    EXPECT_FLOAT_EQ(s.effectsVol, 0.6f);
    // Setting the value runs the slider's listener, and this is when music, stems and effects
    // follow the master.
    rig.slider->setValue(0.3f);
    EXPECT_FLOAT_EQ(s._MasterSource->volume(), 0.3f);
    EXPECT_FLOAT_EQ(s._musicSource->volume(), 0.3f);
    for (auto* stem : stems(s)) EXPECT_FLOAT_EQ(stem->volume(), 0.3f);
    EXPECT_FLOAT_EQ(s._effectsSource->volume(), 0.3f);
}

// One flag setup and the volume it should move. The master flag has no field because the loop
// passes false for it.
struct SliderCase {
    const char* label;
    bool effects, music, environment;
    float start;                 // the slider's value after the first frame
    float SoundManager::*moved;  // the volume that follows the slider
};

TEST(VolumeSliders, EachFlagBindsItsVolumeAndTheEnvironmentFlagActsAsEffects) {
    const SliderCase cases[] = {
        {"effects", true, false, false, 0.6f, &SoundManager::effectsVol},
        {"environment", false, false, true, 0.6f, &SoundManager::effectsVol},
        {"music", false, true, false, 0.8f, &SoundManager::musicVol},
    };
    for (const SliderCase& c : cases) {
        // A new level per case brings back the fixture volumes, so a change made by one case
        // cannot help or hurt the next.
        Level level;
        SoundManager& s = level.sound();
        SliderRig rig(level, c.effects, c.music, false, c.environment);
        EXPECT_FLOAT_EQ(rig.slider->value, c.start) << c.label;
        rig.slider->setValue(0.25f);
        EXPECT_FLOAT_EQ(s.*c.moved, 0.25f) << c.label;
        // The new value 0.25 differs from all three fixture volumes, so a volume that wrongly
        // follows the slider is noticed.
        for (float SoundManager::*other :
             {&SoundManager::effectsVol, &SoundManager::musicVol, &SoundManager::MasterVol})
            if (other != c.moved) {
                EXPECT_NE(s.*other, 0.25f) << c.label;
            }
    }
}

TEST(VolumeSliders, ToggleFlipsTheMutesOfItsFlagsAndAnEnvironmentFlagWithoutSliderBindsNothing) {
    Level level;
    SoundManager& s = level.sound();
    SliderRig both(level, true, true, false, false);
    both.volume->Toggle();
    EXPECT_TRUE(s._effectsSource->mute());
    EXPECT_TRUE(s._musicSource->mute());
    // Both sources are muted at this point. A rig with the master flag alone must leave them so; a
    // stray flip would unmute them.
    SliderRig master(level, false, false, true, false);
    master.volume->Toggle();
    EXPECT_TRUE(s._effectsSource->mute());
    EXPECT_TRUE(s._musicSource->mute());

    engine::LogCapture log;
    const float effects = s.effectsVol;
    // The last argument leaves the slider out, so _slider is null and the component warns where it
    // would otherwise bind.
    SliderRig bare(level, false, false, false, true, false);
    EXPECT_TRUE(log.contains("_enenvironment is set but no _slider", engine::LogLevel::Warning));
    // Compared exactly, as nothing may have been written to the volume.
    EXPECT_EQ(s.effectsVol, effects);
}

TEST(EffectPlayButton, AClickPlaysItsKeyAsAPlainEffect) {
    Level level;
    engine::GameObject* o = level.rt().createObject("Back");
    auto* button = o->addComponent<engine::Button>();
    auto effect = std::make_unique<EffectPlay>();
    // Set before the component joins the object, so the key is there when the component starts.
    effect->effectName = "9";
    o->addComponent(std::move(effect));
    // Runs the component's first frame, so that it is listening when the button is clicked.
    level.frames(1);
    TraceRecorder trace;
    button->click();
    EXPECT_EQ(trace.of("sound"), std::vector<std::string>{"sound key=9 kind=effect"});
    EXPECT_EQ(level.sound()._effectsSource->oneShotCount(), 1);
}

}  // namespace
