/*
 * Turns a touch by the player into a stored unlock, a change of ratio, a moved selector handle and
 * a sound, then destroys the pickup. The stored preference links the scenes: the touch writes it,
 * and the first frame reads it to remove a pickup already used.
 */
#include "ResolutionRatio.h"

#include <charconv>

#include "Audio/SoundManager.h"
#include "GameController.h"
#include "GameData.h"
#include "UIDragClamp.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"

namespace {
engine::Registration<ResolutionRatio> resolutionRatioRegistration(
    "ResolutionRatio", "A pickup that unlocks a resolution ratio for good", [](auto& t) {
        t.field("resolutionRationumber", &ResolutionRatio::resolutionRationumber,
                "the ratio this pickup unlocks, in decimal (16, 8, 4, 2 or 1)");
    });
}  // namespace

void ResolutionRatio::onFirstFrame() {
    if (runtime().prefs().getInt(preferenceKey(), 0) == 1) {
        // Set as well as destroying, so that a touch reported before the object is gone does
        // nothing.
        taken_ = true;
        runtime().destroy(&gameObject());
        return;
    }
    if (engine::GameObject* slider = runtime().find("ResolutionSlider"))
        uiDragClamp = slider->getComponent<UIDragClamp>();
    if (!uiDragClamp)
        engine::log::error("ResolutionRatio on \"" + gameObject().path() +
                           "\": the scene has no selector \"ResolutionSlider\"");
}

void ResolutionRatio::onTriggerStay(engine::Collider2D& other) {
    if (taken_ || !other.gameObject().compareTag("Player")) return;
    taken_ = true;
    // Stored before the controller is looked up, so the unlock is kept even when the scene has
    // none.
    runtime().prefs().setInt(preferenceKey(), 1);
    GameData& data = GameData::Instance();
    // Copied now because addResolution may change the value, and the sound depends on the
    // difference.
    const int before = data.resolutionRatio;
    int ratio = 0;  // a value that is no ratio is reported by the resolution state
    // Text that does not start with a number leaves ratio at 0; "8" gives 8, and so would "8x", as
    // parsing stops at the first character that does not fit.
    std::from_chars(resolutionRationumber.data(),
                    resolutionRationumber.data() + resolutionRationumber.size(), ratio);
    if (GameController* controller = GameController::Instance())
        controller->addResolution(ratio);
    else
        engine::log::error("ResolutionRatio on \"" + gameObject().path() +
                           "\": there is no GameController in this scene");
    if (uiDragClamp) uiDragClamp->setPosition(resolutionRationumber);
    // The reverse of the selector's rule: a lower ratio plays "7", a higher one "8".
    if (SoundManager* sound = SoundManager::Instance()) {
        // data is a reference, so this reads the ratio after the switch: 8 to 4 plays "7", 4 to 8
        // plays "8", and no change is silent.
        if (data.resolutionRatio < before)
            sound->SceneEffectPlayStr("7");
        else if (data.resolutionRatio > before)
            sound->SceneEffectPlayStr("8");
    }
    runtime().destroy(&gameObject());
}
