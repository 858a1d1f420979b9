/*
 * Resolves sound keys to clips and plays them through the music source, the effects source or a
 * pool of scene-effect objects. The calls by key and by clip meet in playMusic, playEffect and
 * playSceneEffect, which put the clip on a source and write the trace event. The pool in
 * sceneEffects_ is shared: sceneEffectSource hands its slots out, playSceneEffect completes them
 * and onFrame takes them back. onCreated has to settle which manager survives before onFirstFrame
 * builds the key table; until that table exists every key is unknown and calls by key play
 * nothing.
 */
#include "Audio/SoundManager.h"

#include "SurvivingInstance.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"

namespace {

SurvivingInstance<SoundManager> g_instance;

engine::Registration<SoundManager> soundManagerRegistration(
    "SoundManager", "Music, effects by sound key, the four music stems and the volumes",
    [](auto& t) {
        t.field("musicVol", &SoundManager::musicVol, "last music volume (read on the first frame)")
            .field("effectsVol", &SoundManager::effectsVol,
                   "last effects volume (read on the first frame)")
            .field("MasterVol", &SoundManager::MasterVol,
                   "last master volume (read on the first frame)")
            .field("_soundClipList", &SoundManager::_soundClipList,
                   "可以使用字符串绑定相应的音乐资源，方便统一调用和录入")
            .field("_soundTemplate", &SoundManager::_soundTemplate,
                   "template of a scene-effect sound object; it carries one audio source")
            .field("_musicSource", &SoundManager::_musicSource, "music source")
            .field("_effectsSource", &SoundManager::_effectsSource, "effects source")
            .field("_MasterSource", &SoundManager::_MasterSource, "master source")
            .field("x16", &SoundManager::x16, "music stem heard at ratio 16")
            .field("x8", &SoundManager::x8, "music stem heard at ratios 16 and 8")
            .field("x4", &SoundManager::x4, "music stem heard at ratios 16, 8 and 4")
            .field("x2", &SoundManager::x2, "music stem heard at ratios 16, 8, 4 and 2");
        t.op("MusicPlayStr", &SoundManager::MusicPlayStr)
            .op("MusicStop", &SoundManager::MusicStop)
            .op("MusicPlay", &SoundManager::MusicPlay)
            .op("EffectPlayStr", &SoundManager::EffectPlayStr)
            .op("SceneEffectPlayStr", &SoundManager::SceneEffectPlayStr)
            .op("PlaySound", &SoundManager::PlaySound)
            .op("StopSound", &SoundManager::StopSound)
            .op("MuteSound", &SoundManager::MuteSound)
            .op("ReleaseMuteSound", &SoundManager::ReleaseMuteSound)
            .op("ChangeVolumeMusic", &SoundManager::ChangeVolumeMusic)
            .op("ChangeVolumeEffect", &SoundManager::ChangeVolumeEffect)
            .op("ChangeVolumeMaster", &SoundManager::ChangeVolumeMaster)
            .op("ToggleEffects", &SoundManager::ToggleEffects)
            .op("ToggleMusic", &SoundManager::ToggleMusic);
    });

}  // namespace

SoundManager* SoundManager::Instance() {
    return g_instance.get();
}

// Repeats the release made in onDestroyed, so that Instance does not keep pointing at a manager
// freed without that hook.
SoundManager::~SoundManager() {
    g_instance.release(*this);
}

void SoundManager::onCreated() {
    // The manager of an earlier scene keeps playing; a copy goes with its object.
    duplicate_ = !g_instance.claim(*this);
}

void SoundManager::onFirstFrame() {
    // A duplicate builds no table and reports no missing sources, since calls through Instance go
    // to the survivor.
    if (duplicate_) return;
    for (const ClipData& entry : _soundClipList) {
        // emplace leaves an existing key alone, which is why the first entry wins and the second
        // is only reported.
        if (!soundClip.emplace(entry._clipName, entry._clipSource).second)
            engine::log::warning("SoundManager on \"" + gameObject().path() + "\": sound key \"" +
                                 entry._clipName + "\" is listed twice; the first entry plays");
    }
    const std::pair<engine::AudioSourceComponent*, const char*> sources[] = {
        {_musicSource, "_musicSource"},
        {_effectsSource, "_effectsSource"},
        {_MasterSource, "_MasterSource"},
        {x16, "x16"},
        {x8, "x8"},
        {x4, "x4"},
        {x2, "x2"}};
    // The result is ignored on purpose: every missing source is reported in one go, and the
    // methods that use a source check it for null themselves.
    for (auto [source, field] : sources) require(source, field);
    // The sources' own volumes become the remembered ones, which the sliders read back through the
    // ReturnVolume methods. Without a source the field keeps its value.
    if (_musicSource) musicVol = _musicSource->volume();
    if (_effectsSource) effectsVol = _effectsSource->volume();
    if (_MasterSource) MasterVol = _MasterSource->volume();
}

void SoundManager::onDestroyed() {
    g_instance.release(*this);
}

bool SoundManager::require(engine::AudioSourceComponent* source, const char* field) const {
    if (source) return true;
    engine::log::error("SoundManager on \"" + gameObject().path() + "\": no audio source set in " +
                       field + "; the sounds that use it stay silent");
    return false;
}

std::shared_ptr<const engine::AudioClip> SoundManager::clipOf(const std::string& key) const {
    auto it = soundClip.find(key);
    return it == soundClip.end() ? nullptr : it->second;
}

// Finds the key by a search through the whole table, used to label trace events. A clip listed
// under several keys gives the first in string order, so "10" comes before "2". A clip outside the
// table gives its own name, and null gives an empty string.
std::string SoundManager::keyOf(const std::shared_ptr<const engine::AudioClip>& clip) const {
    for (auto& [key, c] : soundClip)
        if (c == clip) return key;
    return clip ? clip->name() : std::string();
}

void SoundManager::MusicPlayStr(const std::string& key) {
    // The table is asked for the key itself because clipOf returns null both for an unknown key
    // and for a key listed without a clip. Only the unknown key leaves the current music running.
    if (soundClip.count(key)) playMusic(clipOf(key), key);
}

void SoundManager::MusicPlayClip(std::shared_ptr<const engine::AudioClip> clip) {
    playMusic(clip, keyOf(clip));
}

void SoundManager::playMusic(std::shared_ptr<const engine::AudioClip> clip,
                             const std::string& key) {
    if (!_musicSource) return;
    _musicSource->stop();
    _musicSource->setClip(std::move(clip));
    _musicSource->play();
    engine::trace::event("sound", {{"key", key}, {"kind", "music"}});
}

void SoundManager::MusicStop() {
    if (_musicSource) _musicSource->stop();
}

void SoundManager::MusicPlay() {
    if (!_musicSource) return;
    _musicSource->play();
    // Unlike the source's play call, the trace event needs a clip, as there is nothing to name
    // without one.
    if (_musicSource->clip())
        engine::trace::event("sound", {{"key", keyOf(_musicSource->clip())}, {"kind", "music"}});
}

void SoundManager::EffectPlayStr(const std::string& key) {
    if (soundClip.count(key)) playEffect(clipOf(key), key);
}

void SoundManager::EffectPlayClip(std::shared_ptr<const engine::AudioClip> clip) {
    playEffect(clip, keyOf(clip));
}

// A null clip still cuts the effect that is sounding, but leaves no trace event.
void SoundManager::playEffect(std::shared_ptr<const engine::AudioClip> clip,
                              const std::string& key) {
    if (!_effectsSource) return;
    _effectsSource->stop();
    _effectsSource->playOneShot(clip);
    if (clip) engine::trace::event("sound", {{"key", key}, {"kind", "effect"}});
}

void SoundManager::SceneEffectPlayStr(const std::string& key) {
    if (soundClip.count(key)) playSceneEffect(clipOf(key), key);
}

void SoundManager::SceneEffectPlayClip(std::shared_ptr<const engine::AudioClip> clip) {
    playSceneEffect(clip, keyOf(clip));
}

// Picks a source in two steps: a clip already at its voice limit takes over its own oldest voice,
// and otherwise sceneEffectSource finds or makes an object. The source then gets its volume and
// mute before the clip starts.
void SoundManager::playSceneEffect(std::shared_ptr<const engine::AudioClip> clip,
                                   const std::string& key) {
    if (!_soundTemplate) {
        engine::log::error("SoundManager on \"" + gameObject().path() +
                           "\": no _soundTemplate set, so scene effects stay silent");
        return;
    }
    const double now = runtime().time().time();
    engine::AudioSourceComponent* source = nullptr;
    if (SceneEffectSlot* oldest = clip ? oldestVoiceOverTheCap(clip.get()) : nullptr) {
        source = oldest->source;
        source->stop();
        // The restarted sound gets a full lifetime of its own. A voice started at 10 s and
        // restarted at 12 s is cut at 17 s, not at 15 s.
        oldest->freeAt = now + kSceneEffectLifetime;
    } else {
        source = sceneEffectSource();
    }
    if (!source) return;  // logged where it failed
    // Records what the pooled voice plays and since when, which the voice limit depends on. A
    // throwaway object matches no slot, so it does not count towards that limit.
    for (SceneEffectSlot& slot : sceneEffects_)
        if (slot.source == source) {
            slot.clip = clip.get();
            slot.startedAt = now;
        }
    // Each scene effect keeps the loudness it started with.
    if (_effectsSource) {
        // A reused source still carries the settings of its previous effect, so both are set anew
        // each time.
        source->setVolume(_effectsSource->volume());
        source->setMute(_effectsSource->mute());
    }
    source->playOneShot(clip);
    if (clip) engine::trace::event("sound", {{"key", key}, {"kind", "scene"}});
}

// The pooled voice of that clip that started first, when kMaxVoicesPerEffect of them still sound.
SoundManager::SceneEffectSlot* SoundManager::oldestVoiceOverTheCap(const engine::AudioClip* clip) {
    SceneEffectSlot* oldest = nullptr;
    int voices = 0;
    for (SceneEffectSlot& slot : sceneEffects_) {
        // The sounding flag stays set until onFrame clears it, even when the clip has already
        // played out, so the one-shot count is checked too. The object must be looked up before
        // slot.source is used, because the pointer dangles once the object is gone.
        if (!slot.sounding || slot.clip != clip || !runtime().objectById(slot.objectId) ||
            slot.source->oneShotCount() == 0)
            continue;
        ++voices;
        if (!oldest || slot.startedAt < oldest->startedAt) oldest = &slot;
    }
    // With voices started at 1.0, 1.2 and 1.4 s the count is 3 and the one from 1.0 s is returned;
    // with only two of them the result is null and a further voice may start.
    return voices >= kMaxVoicesPerEffect ? oldest : nullptr;
}

// A sound object for one scene effect: a free one of the pool, else a new one from the
// template. Pooled objects live under the manager, so they outlast scene loads and a restart
// needs no new ones; an effect still belongs to the active scene and ends when it unloads. With
// every pooled object sounding, the effect gets an object of the active scene for its 5 s.
engine::AudioSourceComponent* SoundManager::sceneEffectSource() {
    engine::Runtime& rt = runtime();
    const double now = rt.time().time();
    const engine::Scene* active = rt.scenes().activeScene();
    // Serial 0 stands for having no active scene.
    const std::uint64_t scene = active ? active->serial() : 0;
    SceneEffectSlot* empty = nullptr;
    for (SceneEffectSlot& slot : sceneEffects_) {
        engine::GameObject* o = slot.objectId ? rt.objectById(slot.objectId) : nullptr;
        // A slot whose object is gone is cleared before its source pointer can be used. The search
        // goes on after the first empty slot, since a later one may hold an idle object, and a new
        // object is made only when none can be reused.
        if (!o || o->destroyed()) {
            slot = {};
            if (!empty) empty = &slot;
            continue;
        }
        // A pooled object whose sound has played out is free before its five seconds are up:
        // quick effects (a jump every half second) would otherwise outrun the pool and make
        // throwaway objects, each a change of the scene graph.
        const bool free = !slot.sounding || slot.source->oneShotCount() == 0;
        // An idle object that is inactive in the hierarchy is passed over but keeps its slot.
        if (free && o->activeInHierarchy()) {
            slot.source->stop();
            slot.freeAt = now + kSceneEffectLifetime;
            slot.scene = scene;
            // The slot counts as taken before anything plays, so the caller is expected to start
            // its sound right away.
            slot.sounding = true;
            return slot.source;
        }
    }
    engine::GameObject* sound = rt.instantiate(_soundTemplate, empty ? &gameObject() : nullptr);
    if (!sound) return nullptr;  // the instantiation logged what is wrong with the template
    auto* source = sound->getComponentInChildren<engine::AudioSourceComponent>();
    if (!source) {
        // The useless copy is removed again, so a template without a source does not leave an
        // object behind at each attempt.
        rt.destroy(sound);
        engine::log::error("SoundManager: the scene-effect template \"" + _soundTemplate.file +
                           "\" has no AudioSource");
        return nullptr;
    }
    // A new pooled object takes the empty slot, and its clip and start time are filled in by
    // playSceneEffect. An object outside the pool is not watched by onFrame, so its delayed
    // destruction is what ends the effect.
    if (empty)
        *empty = {sound->id(), source, now + kSceneEffectLifetime, scene, true};
    else
        rt.destroy(sound, kSceneEffectLifetime);
    return source;
}

void SoundManager::onFrame() {
    // A scene effect is cut five seconds (of game time) after it started, or when the scene it
    // was played in is unloaded; its object then waits for the next effect.
    engine::Runtime& rt = runtime();
    const double now = rt.time().time();
    for (SceneEffectSlot& slot : sceneEffects_) {
        if (!slot.sounding) continue;
        if (now < slot.freeAt && rt.scenes().loadedWithSerial(slot.scene)) continue;
        // The flag is cleared even if the object no longer exists, so the slot is not examined
        // again each frame; sceneEffectSource empties it later.
        slot.sounding = false;
        if (rt.objectById(slot.objectId)) slot.source->stop();
    }
}

// The volume is copied from the music source at each start, while the stems' mutes stay as
// MuteSound and ReleaseMuteSound left them.
void SoundManager::PlaySound() {
    engine::AudioSourceComponent* stems[] = {x16, x8, x4, x2};
    if (_musicSource)
        for (auto* stem : stems)
            if (stem) stem->setVolume(_musicSource->volume());
    engine::AudioSourceComponent::playTogether(stems);
}

void SoundManager::StopSound() {
    for (auto* stem : {x16, x8, x4, x2})
        if (stem) stem->stop();
}

engine::AudioSourceComponent* SoundManager::stemOf(int ratio) const {
    switch (ratio) {
        case 16:
            return x16;
        case 8:
            return x8;
        case 4:
            return x4;
        case 2:
            return x2;
        default:
            return nullptr;
    }
}

// The default stands for ratio 2: setStemMuted has already returned for a ratio that has no stem.
const char* SoundManager::stemName(int ratio) const {
    switch (ratio) {
        case 16:
            return "x16";
        case 8:
            return "x8";
        case 4:
            return "x4";
        default:
            return "x2";
    }
}

void SoundManager::setStemMuted(int ratio, bool muted) {
    engine::AudioSourceComponent* stem = stemOf(ratio);
    // Asking for the state a stem already has does nothing, so the trace holds changes only and
    // callers may repeat the same request freely.
    if (!stem || stem->mute() == muted) return;
    stem->setMute(muted);
    engine::trace::event("stem", {{"name", stemName(ratio)}, {"muted", muted}});
}

void SoundManager::MuteSound(int ratio) {
    setStemMuted(ratio, true);
}

void SoundManager::ReleaseMuteSound(int ratio) {
    setStemMuted(ratio, false);
}

void SoundManager::ChangeVolumeMusic(float value) {
    for (auto* source : {_musicSource, x16, x8, x4, x2})
        if (source) source->setVolume(value);
    // The value is remembered even when no source is set, so a slider reads back what was last
    // asked for.
    musicVol = value;
}

void SoundManager::ChangeVolumeEffect(float value) {
    if (_effectsSource) _effectsSource->setVolume(value);
    effectsVol = value;
}

void SoundManager::ChangeVolumeMaster(float value) {
    if (_MasterSource) _MasterSource->setVolume(value);
    MasterVol = value;
}

void SoundManager::ToggleEffects() {
    // Scene effects copy this mute when they start, so a flip reaches later ones while those
    // already sounding keep theirs.
    if (_effectsSource) _effectsSource->setMute(!_effectsSource->mute());
}

void SoundManager::ToggleMusic() {
    if (_musicSource) _musicSource->setMute(!_musicSource->mute());
}

float SoundManager::returnTime() const {
    return _musicSource ? static_cast<float>(_musicSource->time()) : 0.0f;
}
