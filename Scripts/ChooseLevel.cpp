/*
 * Marks level 1 as open, then activates the entries whose stored flag is 1. The write in onCreated
 * comes before the read in onFirstFrame, so the first tile can show even with no saved progress.
 */
#include "ChooseLevel.h"

#include "engine/core/registry.h"
#include "engine/core/runtime.h"

static engine::Registration<ChooseLevel> chooseLevelRegistration(
    "ChooseLevel", "Level chooser: shows opened levels and taken collectibles", [](auto& t) {
        t.field("Levels", &ChooseLevel::Levels,
                "one object per level, named by its number; shown once the level is open");
        t.field("LevelsCollection", &ChooseLevel::LevelsCollection,
                "one collectible mark per level, named by its number; shown once taken");
    });

namespace {
// For prefix "L" an object named "3" needs "L3" to be 1 and, with onlyBuilt, a scene "Level3" in
// the build. Null entries are skipped.
void showOpened(engine::Runtime& rt, const std::vector<engine::GameObject*>& list,
                const char* prefix, bool onlyBuilt) {
    for (engine::GameObject* o : list) {
        if (!o || rt.prefs().getInt(prefix + o->name, 0) != 1) continue;
        // A level not in this build stays locked: its tile would lead nowhere.
        if (onlyBuilt && rt.scenes().buildIndexOf("Level" + o->name) < 0) continue;
        o->setActive(true);
    }
}
}  // namespace

void ChooseLevel::onCreated() {
    // The first level is always open.
    runtime().prefs().setInt("L1", 1);
}

void ChooseLevel::onFirstFrame() {
    showOpened(runtime(), Levels, "L", true);
    showOpened(runtime(), LevelsCollection, "LC", false);
}
