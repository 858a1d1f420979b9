/*
 * Looks up the level's collectible once, keeps its preference key and shows the sprite that fits
 * the stored value. While that value is not 1, onFrame asks again each frame, so the mark fills
 * during play; after that taken_ ends the lookups.
 */
#include "CollectibleHud.h"

#include "LevelCollection.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"

static engine::Registration<CollectibleHud> collectibleHudRegistration(
    "CollectibleHud", "Shows whether the level's collectible is taken", [](auto& t) {
        t.field("emptySprite", &CollectibleHud::emptySprite, "the mark while it is still to find")
            .field("takenSprite", &CollectibleHud::takenSprite, "the mark once it is taken");
    });

void CollectibleHud::onFirstFrame() {
    image_ = gameObject().getComponent<engine::Image>();
    // Taken collectibles hide themselves, so inactive ones count too.
    const LevelCollection* collectible = runtime().findObjectOfType<LevelCollection>(true);
    if (!collectible || !image_) {
        gameObject().setActive(false);
        return;
    }
    key_ = collectible->PreferenceKey();
    show(runtime().prefs().getInt(key_, 0) == 1);
}

void CollectibleHud::onFrame() {
    // The key is built once: a lookup a frame costs no allocation.
    if (!taken_ && runtime().prefs().getInt(key_, 0) == 1) show(true);
}

// Needs a valid image_, which onFirstFrame has checked. taken_ changes even when the sprite is
// unset; the image then keeps its picture.
void CollectibleHud::show(bool taken) {
    taken_ = taken;
    const auto& sprite = taken ? takenSprite : emptySprite;
    if (sprite) image_->sprite = sprite;
}
