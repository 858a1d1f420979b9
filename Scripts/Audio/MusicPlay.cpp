/*
 * Makes a single choice per scene start between the sound manager's stems and its music source,
 * starting one and stopping the other, since the manager may still be playing the sound of the
 * previous scene.
 */
#include "Audio/MusicPlay.h"

#include "Audio/SoundManager.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace {
engine::Registration<MusicPlay> musicPlayRegistration(
    "MusicPlay", "Chooses layered level music or the menu track when the scene starts",
    [](auto& t) {
        t.field("isGaming", &MusicPlay::isGaming, "the scene is a level with layered music")
            .field("iscomic", &MusicPlay::iscomic,
                   "the scene is a comic and the music source stays silent");
        t.op("chooseMusic", &MusicPlay::chooseMusic);
    });
}  // namespace

void MusicPlay::onFirstFrame() {
    invoke("chooseMusic", 0.0f);
}

void MusicPlay::chooseMusic() {
    SoundManager* sound = SoundManager::Instance();
    if (!sound) {
        engine::log::error("MusicPlay on \"" + gameObject().path() +
                           "\": there is no SoundManager, so the scene stays silent");
        return;
    }
    if (isGaming) {
        sound->PlaySound();
        sound->MusicStop();
    } else {
        // An unknown key is ignored, so without an entry "1" the music source is left as it was.
        sound->MusicPlayStr("1");
        sound->StopSound();
    }
    // This comes last so that it overrides the track just started. It does not touch the stems.
    if (iscomic) sound->MusicStop();
}
