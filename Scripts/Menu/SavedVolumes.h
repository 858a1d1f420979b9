// Keeps the three volumes of the sound manager (master, music, effects) in the settings file:
// the surviving manager gets the saved volumes as soon as it exists, and every later change,
// whichever slider or call made it, is recorded. A service, so it works in every scene.
#pragma once

#include "engine/core/service.h"

namespace engine {
class Runtime;
}

class SoundManager;

class SavedVolumes : public engine::Service {
  public:
    static constexpr const char* kMaster = "masterVolume";
    static constexpr const char* kMusic = "musicVolume";
    static constexpr const char* kEffects = "effectsVolume";

    explicit SavedVolumes(engine::Runtime& runtime) : runtime_(runtime) {}

    /// After the frame's hooks: restores the volumes of a new manager, records changes.
    void onLateFrame() override;

  private:
    engine::Runtime& runtime_;
    SoundManager* seen_ = nullptr;
    float master_ = 0, music_ = 0, effects_ = 0;
};
