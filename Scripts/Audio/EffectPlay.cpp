/*
 * Ties a button's click event to the sound manager: the first frame finds the button and
 * subscribes, and destruction ends the subscription. Without a button it logs an error and stays
 * idle.
 */
#include "Audio/EffectPlay.h"

#include "Audio/SoundManager.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/button.h"

namespace {
engine::Registration<EffectPlay> effectPlayRegistration(
    "EffectPlay", "Plays a sound key as a plain effect when the button on its object is clicked",
    [](auto& t) { t.field("effectName", &EffectPlay::effectName, "sound key played on click"); });
}  // namespace

void EffectPlay::onFirstFrame() {
    button = gameObject().getComponent<engine::Button>();
    if (!button) {
        engine::log::error("EffectPlay on \"" + gameObject().path() +
                           "\": there is no Button on the object, so no click sound plays");
        return;
    }
    subscription_ = button->clicked.subscribe([this](void*, const engine::Button::ClickArgs&) {
        // The manager is looked up at each click, so none has to exist when the button is bound.
        if (SoundManager* sound = SoundManager::Instance()) sound->EffectPlayStr(effectName);
    });
}

void EffectPlay::onDestroyed() {
    // The handler captures this, so it must not outlive the component. An id of 0 means nothing
    // was subscribed.
    if (button && subscription_ && !button->destroyed()) button->clicked.unsubscribe(subscription_);
}
