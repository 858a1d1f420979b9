#include "Menu/SavedVolumes.h"

#include <algorithm>

#include "Audio/SoundManager.h"
#include "engine/core/runtime.h"
#include "engine/settings/settings_store.h"

namespace {
float saved(const engine::SettingsStore& settings, const char* name, float fallback) {
    // A volume edited by hand to 5 or -1 plays at the nearest possible one.
    return std::clamp(static_cast<float>(settings.getNumber(name, fallback)), 0.0f, 1.0f);
}
}  // namespace

void SavedVolumes::onLateFrame() {
    auto* settings = runtime_.service<engine::SettingsStore>();
    SoundManager* sound = SoundManager::Instance();
    if (!settings || !sound) return;
    if (sound != seen_) {
        // The manager read its sources' volumes on its first frame, before this phase.
        seen_ = sound;
        // In the order the options screen lists them.
        if (settings->has(kMaster))
            sound->ChangeVolumeMaster(saved(*settings, kMaster, sound->ReturnVolumeMaster()));
        if (settings->has(kMusic))
            sound->ChangeVolumeMusic(saved(*settings, kMusic, sound->ReturnVolumeMusic()));
        if (settings->has(kEffects))
            sound->ChangeVolumeEffect(saved(*settings, kEffects, sound->ReturnVolumeEffect()));
    } else {
        if (sound->ReturnVolumeMaster() != master_)
            settings->setNumber(kMaster, sound->ReturnVolumeMaster());
        if (sound->ReturnVolumeMusic() != music_)
            settings->setNumber(kMusic, sound->ReturnVolumeMusic());
        if (sound->ReturnVolumeEffect() != effects_)
            settings->setNumber(kEffects, sound->ReturnVolumeEffect());
    }
    master_ = sound->ReturnVolumeMaster();
    music_ = sound->ReturnVolumeMusic();
    effects_ = sound->ReturnVolumeEffect();
}
