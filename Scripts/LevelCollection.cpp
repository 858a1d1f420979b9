/*
 * Lets the player take a collectible once and keeps that fact in the preferences. Creation finds
 * the parts and subscribes to ratio changes, and the first frame removes an object whose
 * preference is already 1. Ratio changes switch the look, and trigger contact at ratio 16 takes
 * it. A missing part or number sets inert_, and creation then ends before the subscription is
 * made.
 */
#include "LevelCollection.h"

#include "Audio/SoundManager.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"

static engine::Registration<LevelCollection> levelCollectionRegistration(
    "LevelCollection", "A collectible seen and taken only at ratio 16, remembered for good",
    [](auto& t) {
        t.field("LevelCollectionNumber", &LevelCollection::LevelCollectionNumber,
                "its number; the level chooser's marker of the same name shows it");
        t.field("indicator", &LevelCollection::indicator,
                "hint shown at ratio 16 (the child \"Indicator\" replaces it)");
    });

void LevelCollection::onCreated() {
    indicator = gameObject().findChild("Indicator");
    animator = gameObject().getComponent<engine::Animator>();
    spriteRenderer = gameObject().getComponent<engine::SpriteRenderer>();
    std::string missing;
    if (LevelCollectionNumber.empty())
        missing = "its LevelCollectionNumber (the number it is remembered by)";
    else if (!indicator)
        missing = "the child \"Indicator\" (the hint shown at ratio 16)";
    else if (!animator)
        missing = "an Animator on its own object (its animation)";
    else if (!spriteRenderer)
        missing = "a SpriteRenderer on its own object (its look)";
    if (!missing.empty()) {
        engine::log::error("LevelCollection \"" + gameObject().path() + "\" needs " + missing +
                           "; it does nothing in this level");
        inert_ = true;
        return;
    }
    // Subscribed only after the checks above, so the handler may use the part pointers without
    // testing them.
    subscription_ = GameData::Instance().ResolutionRatioChangedEvent.subscribe(
        [this](void*, const ResolutionRatioChangedEventArgs& args) {
            OnResolutionRatioChanged(args);
        });
}

void LevelCollection::onDestroyed() {
    // The handler holds this object's address, so it must be gone before the object is; 0 means no
    // subscription was made.
    if (subscription_) GameData::Instance().ResolutionRatioChangedEvent.unsubscribe(subscription_);
    subscription_ = 0;
}

void LevelCollection::onFirstFrame() {
    if (inert_) return;
    if (runtime().prefs().getInt(PreferenceKey(), 0) == 1) {
        // Set as well, so that a touch reported before the object is gone cannot take it a second
        // time.
        taken_ = true;
        runtime().destroy(&gameObject());
    }
}

void LevelCollection::onTriggerStay(engine::Collider2D& other) {
    if (inert_ || taken_ || !other.gameObject().compareTag("Player")) return;
    // Tested while the touch lasts, not just on entry, so a player already standing here when the
    // ratio becomes 16 still takes it.
    if (GameData::Instance().GetResolutionRatio() == kShowRatio) GetLevelCollection();
}

void LevelCollection::GetLevelCollection() {
    taken_ = true;
    engine::trace::event("collect", {{"number", LevelCollectionNumber}});
    if (SoundManager* sound = SoundManager::Instance()) sound->SceneEffectPlayStr(kTakeSound);
    runtime().prefs().setInt(PreferenceKey(), 1);
    runtime().destroy(&gameObject());
}

void LevelCollection::OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) {
    if (args.CurResolutionRatio == kShowRatio) {
        indicator->setActive(true);
        animator->setEnabled(true);
    } else {
        indicator->setActive(false);
        animator->setEnabled(false);
        // Cleared after the animator is off, since an animator still running could put a sprite
        // back.
        spriteRenderer->setSprite(nullptr);
    }
}
