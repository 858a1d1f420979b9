// All sound of the game goes through the one sound manager: music tracks and effects played by
// sound key, the four stems of a level's layered music (muted per ratio), scene effects that
// overlap, each on a sound object of its own for five seconds, and the volume controls. The first
// manager created becomes Instance and survives scene loads; a manager in a later scene removes
// itself.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Audio/ClipData.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source_component.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"

class SoundManager : public engine::Component {
  public:
    /// Seconds a scene effect sounds at most; then its sound object is free again.
    static constexpr float kSceneEffectLifetime = 5.0f;
    /// Sound objects kept for reuse; beyond them an effect gets a throwaway object.
    static constexpr int kSceneEffectPool = 16;
    /// Plays of one scene effect that may sound at once; a further play restarts the oldest,
    /// so a key pressed quickly again and again does not stack its sound into a roar.
    static constexpr int kMaxVoicesPerEffect = 3;

    /// The surviving manager, or null before the first one is created.
    static SoundManager* Instance();

    float musicVol = 0;
    float effectsVol = 0;
    float MasterVol = 0;
    std::vector<ClipData> _soundClipList;
    engine::Prefab _soundTemplate;
    /// The key table, built from _soundClipList on the first frame.
    std::map<std::string, std::shared_ptr<const engine::AudioClip>> soundClip;
    engine::AudioSourceComponent* _musicSource = nullptr;
    engine::AudioSourceComponent* _effectsSource = nullptr;
    engine::AudioSourceComponent* _MasterSource = nullptr;
    engine::AudioSourceComponent* x16 = nullptr;
    engine::AudioSourceComponent* x8 = nullptr;
    engine::AudioSourceComponent* x4 = nullptr;
    engine::AudioSourceComponent* x2 = nullptr;

    /// Plays the track of a key on the music source; an unknown key plays nothing.
    void MusicPlayStr(const std::string& key);
    /// Stops the music source, puts the clip on it and plays it from the start.
    void MusicPlayClip(std::shared_ptr<const engine::AudioClip> clip);
    /// Stops the music source.
    void MusicStop();
    /// Plays the music source's current clip.
    void MusicPlay();
    /// Plays the effect of a key on the effects source; an unknown key plays nothing.
    void EffectPlayStr(const std::string& key);
    /// Stops the effects source (cutting the effect still sounding) and plays the clip once.
    void EffectPlayClip(std::shared_ptr<const engine::AudioClip> clip);
    /// Plays the effect of a key on a sound object of its own; an unknown key plays nothing.
    void SceneEffectPlayStr(const std::string& key);
    /// Plays the clip once on a sound object of its own made from the template, with the
    /// effects source's volume and mute as they are now, for at most 5 s and only while the
    /// active scene of the moment stays loaded.
    void SceneEffectPlayClip(std::shared_ptr<const engine::AudioClip> clip);
    /// Gives each stem the music volume and starts them together (x16, x8, x4, x2).
    void PlaySound();
    /// Stops the four stems.
    void StopSound();
    /// Mutes the stem of a ratio (2, 4, 8, 16); other values do nothing.
    void MuteSound(int ratio);
    /// Unmutes the stem of a ratio (2, 4, 8, 16); other values do nothing.
    void ReleaseMuteSound(int ratio);
    /// Sets the volume of the music source and of the four stems.
    void ChangeVolumeMusic(float value);
    /// The last music volume.
    float ReturnVolumeMusic() const { return musicVol; }
    /// Sets the volume of the effects source.
    void ChangeVolumeEffect(float value);
    /// The last effects volume.
    float ReturnVolumeEffect() const { return effectsVol; }
    /// Sets the volume of the master source.
    void ChangeVolumeMaster(float value);
    /// The last master volume.
    float ReturnVolumeMaster() const { return MasterVol; }
    /// Flips the mute of the effects source.
    void ToggleEffects();
    /// Flips the mute of the music source; the stems keep theirs.
    void ToggleMusic();
    /// Playback position of the music source, seconds.
    float returnTime() const;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDestroyed() override;
    ~SoundManager() override;

  private:
    engine::AudioSourceComponent* stemOf(int ratio) const;
    const char* stemName(int ratio) const;
    void setStemMuted(int ratio, bool muted);
    std::shared_ptr<const engine::AudioClip> clipOf(const std::string& key) const;
    std::string keyOf(const std::shared_ptr<const engine::AudioClip>& clip) const;
    void playMusic(std::shared_ptr<const engine::AudioClip> clip, const std::string& key);
    void playEffect(std::shared_ptr<const engine::AudioClip> clip, const std::string& key);
    void playSceneEffect(std::shared_ptr<const engine::AudioClip> clip, const std::string& key);
    bool require(engine::AudioSourceComponent* source, const char* field) const;

    engine::AudioSourceComponent* sceneEffectSource();

    bool duplicate_ = false;  // a later copy that gives way to the surviving manager
    // Scene-effect sound objects, reused once their effect is over so that an effect (a jump,
    // every half second) costs no allocation.
    struct SceneEffectSlot {
        std::uint64_t objectId = 0;  // 0: empty
        engine::AudioSourceComponent* source = nullptr;
        double freeAt = 0;        // scaled time when its effect is cut
        std::uint64_t scene = 0;  // serial of the scene the effect was played in
        bool sounding = false;
        const engine::AudioClip* clip = nullptr;  // what it plays (only compared, never read)
        double startedAt = 0;                     // scaled time its effect started
    };
    std::array<SceneEffectSlot, kSceneEffectPool> sceneEffects_{};

    SceneEffectSlot* oldestVoiceOverTheCap(const engine::AudioClip* clip);
};
