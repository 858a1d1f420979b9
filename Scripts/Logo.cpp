/*
 * Runs the logo scene as three countdowns in a row: sTime up to the enter clip, lastTime up to the
 * exit clip, eTime up to the end. The play marks keep each clip to one playing, and the end mark,
 * set by the last countdown or by Skip, makes onFrame ask for the start menu.
 */
#include "Logo.h"

#include "ScreenCapturer.h"
#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_source_component.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"

static engine::Registration<Logo> logoRegistration(
    "Logo", "The logo scene: enter sound, exit sound, then the start menu", [](auto& t) {
        t.field("audioSource", &Logo::audioSource, "plays the two logo clips");
        t.field("enterAudioClip", &Logo::enterAudioClip, "played once when the logo starts");
        t.field("exitAudioClip", &Logo::exitAudioClip, "played once when the logo ends");
        t.field("sTime", &Logo::sTime, "seconds before the enter clip");
        t.field("eTime", &Logo::eTime, "seconds after the exit clip before the switch");
        t.field("lastTime", &Logo::lastTime, "seconds between the enter clip and the exit clip");
        t.op("Skip", &Logo::Skip);
    });

void Logo::playOnce(const std::shared_ptr<const engine::AudioClip>& clip) {
    if (audioSource) {
        audioSource->playOneShot(clip, 1.0f);
    } else if (!reported_) {
        // One mark serves both clips, so a missing source is logged once.
        reported_ = true;
        engine::log::error("Logo on \"" + gameObject().path() +
                           "\": no audioSource set; the logo stays silent");
    }
}

void Logo::onFrame() {
    const float dt = runtime().time().deltaTime();
    sTime -= dt;
    if (sTime < 0) {
        if (!start && !play1) {
            playOnce(enterAudioClip);
            play1 = true;
            start = true;
        }
        if (start) {
            lastTime -= dt;
            // With the default values the exit clip comes about 6 seconds after the start and the
            // end about 1 second later.
            if (lastTime <= 0) {
                if (!play2) {
                    playOnce(exitAudioClip);
                    play2 = true;
                }
                eTime -= dt;
                if (eTime <= 0) end = true;
            }
        }
    }
    // Asked again every frame until the switch has taken the logo scene away.
    if (end) {
        // This block repeats each frame until the scene goes, so the key is written only when it
        // is not yet 1.
        if (runtime().prefs().getInt(kSeenKey, 0) != 1) runtime().prefs().setInt(kSeenKey, 1);
        if (ScreenCapturer* c = ScreenCapturer::Instance())
            c->Do("StartScene");
        else
            engine::log::error("Logo: no ScreenCapturer in the game; the start menu cannot open");
    }
}

void Logo::Skip() {
    // The first run is shown whole: it is the studio's moment.
    if (end || runtime().prefs().getInt(kSeenKey, 0) != 1) return;
    // With the clips marked as played, the countdowns that still run cannot start one before the
    // switch.
    play1 = play2 = start = true;
    end = true;
}
