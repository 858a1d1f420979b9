/*
 * Swaps the start menu's start button for the continue button on the first frame, if the prefs say
 * the game was started before.
 */
#include "FirstStart.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"

static engine::Registration<FirstStart> firstStartRegistration(
    "FirstStart", "Start menu: shows continue instead of start once the game was started",
    [](auto& t) {
        t.field("startButton", &FirstStart::startButton, "the button shown on a first start");
        t.field("continueButton", &FirstStart::continueButton,
                "the button shown once the game was started before");
    });

void FirstStart::onFirstFrame() {
    // A key never stored reads as 0, so a first start leaves both buttons as the scene set them.
    if (runtime().prefs().getInt("FS", 0) != 1) return;
    if (!startButton || !continueButton) {
        engine::log::error("FirstStart on \"" + gameObject().path() +
                           "\": startButton and continueButton must both be set");
        return;
    }
    startButton->setActive(false);
    continueButton->setActive(true);
}
