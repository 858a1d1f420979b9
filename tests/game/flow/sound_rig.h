// A sound manager made in code for the front-end tests: a music source and four looping stems,
// with the keys "1" (menu track) and "6" (comic track), on the game clock.
#pragma once

#include <memory>
#include <vector>

#include "Audio/SoundManager.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source_component.h"
#include "game/flow/flow_world.h"

namespace flow_test {

/// Two seconds of silence, enough to keep a source busy for a few frames.
inline std::shared_ptr<const engine::AudioClip> silence(const char* name) {
    return engine::AudioClip::fromStereoSamples(
        std::vector<float>(2 * 2 * static_cast<std::size_t>(engine::kMixRate)), name);
}

struct SoundRig {
    explicit SoundRig(FlowWorld& w) {
        engine::AudioService::install(w.rt);
        engine::GameObject* root = w.rt.createObject("Sound");
        auto source = [&](const char* name) {
            engine::GameObject* o = w.rt.createObject(name, root);
            return w.add<engine::AudioSourceComponent>(*o, "AudioSource");
        };
        manager = w.add<SoundManager>(*root, "SoundManager");
        manager->_musicSource = source("Music");
        manager->_effectsSource = source("Effects");
        manager->_MasterSource = source("Master");
        manager->x16 = source("x16");
        manager->x8 = source("x8");
        manager->x4 = source("x4");
        manager->x2 = source("x2");
        manager->_soundClipList = {{"1", silence("menu")}, {"6", silence("comic")}};
        for (auto* stem : stems()) {
            stem->setClip(silence("stem"));
            stem->setLoop(true);
        }
    }
    std::vector<engine::AudioSourceComponent*> stems() const {
        return {manager->x16, manager->x8, manager->x4, manager->x2};
    }
    SoundManager* manager = nullptr;
};

}  // namespace flow_test
