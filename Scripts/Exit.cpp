/*
 * Reads a level number from sceneName and stores progress around it. onFirstFrame saves the level
 * being played; the player's touch stops the clock, opens the target level in the preferences and
 * asks ScreenCapturer for its scene. Both check target() first, so a malformed name writes
 * nothing.
 */
#include "Exit.h"

#include <charconv>

#include "Audio/SoundManager.h"
#include "ScreenCapturer.h"
#include "SpeedrunTimer.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/physics/collision.h"

static engine::Registration<Exit> exitRegistration(
    "Exit", "A level's exit towards the next level", [](auto& t) {
        t.field("sceneName", &Exit::sceneName,
                "number of the level this exit leads to (\"2\", \"9\")");
    });

namespace {
// Entering this level stops the layered music: it has none of its own.
constexpr const char* kQuietLevel = "21";
}  // namespace

std::optional<int> Exit::target() {
    int n = 0;
    const char* first = sceneName.data();
    const char* last = first + sceneName.size();
    auto [end, ec] = std::from_chars(first, last, n);
    // The whole text must be a number that fits an int: "9" passes, while "9a" leaves end before
    // last and is refused.
    if (sceneName.empty() || ec != std::errc() || end != last) {
        // Progress is never written from a broken exit.
        engine::log::error("Exit on \"" + gameObject().path() + "\": sceneName \"" + sceneName +
                           "\" is not a level number; the exit does nothing");
        return std::nullopt;
    }
    return n;
}

void Exit::onFirstFrame() {
    const auto n = target();
    if (!n) return;
    auto& prefs = runtime().prefs();
    // The exit to level 9 stands in level 8, so 8 is stored.
    prefs.setInt("CurrentLevel", *n - 1);
    prefs.save();
}

void Exit::onCollisionEnter(const engine::Collision2D& collision) {
    if (!collision.gameObject || !collision.gameObject->compareTag("Player")) return;
    const auto n = target();
    if (!n) return;
    if (sceneName == kQuietLevel)
        if (SoundManager* sound = SoundManager::Instance()) sound->StopSound();
    // The level's clock stops here and keeps its best time.
    if (SpeedrunTimer* timer = runtime().findObjectOfType<SpeedrunTimer>()) timer->Finish();
    auto& prefs = runtime().prefs();
    // ChooseLevel reads this key to show the level's tile.
    prefs.setInt("L" + sceneName, 1);
    prefs.setInt("CurrentLevel", *n);
    // Saved before the scene change is requested, so progress is kept even when no ScreenCapturer
    // exists.
    prefs.save();
    if (ScreenCapturer* c = ScreenCapturer::Instance())
        c->Do("Level" + sceneName);
    else
        engine::log::error("Exit: no ScreenCapturer in the game; \"Level" + sceneName +
                           "\" cannot open");
}
