/*
 * Reads one world's progress from the preferences and turns it into label text. Refresh runs each
 * time the page is enabled, writes one time per level, then builds the summary from OpenCount and
 * TakenCount. Nothing is cached between runs, so the preferences stay the one source of the
 * numbers.
 */
#include "Menu/WorldPage.h"

#include <cstdio>

#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/ui/string_table.h"
#include "engine/ui/text.h"

static engine::Registration<WorldPage> worldPageRegistration(
    "WorldPage", "One world of the level chooser: best times and the world's progress",
    [](auto& t) {
        t.field("number", &WorldPage::number, "the world's place in the chooser, from 1")
            .field("worldName", &WorldPage::worldName, "the world's name as the worlds file has it")
            .field("theme", &WorldPage::theme, "the world's look; its name's string is world.THEME")
            .field("title", &WorldPage::title, "the page's title")
            .field("levels", &WorldPage::levels,
                   "the levels on this page, by number, in tile order")
            .field("summary", &WorldPage::summary, "the line of levels open and shards taken")
            .field("times", &WorldPage::times, "one best-time label per level, same order");
    });

namespace {
std::string key(const char* prefix, int level) {
    return prefix + std::to_string(level);
}
}  // namespace

// Works in whole hundredths: 83456 ms becomes 8345, shown as 1:23.45. Minutes do not roll over
// into hours, and a negative time shows as 0:00.00.
std::string WorldPage::FormatTime(int milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    const int centis = milliseconds / 10;
    char out[32];
    std::snprintf(out, sizeof out, "%d:%02d.%02d", centis / 6000, centis / 100 % 60, centis % 100);
    return out;
}

bool WorldPage::reachable(int level) const {
    // A level that is not in this build yet stays a locked slot, whatever the save says.
    return runtime().scenes().buildIndexOf("Level" + std::to_string(level)) >= 0;
}

int WorldPage::OpenCount() const {
    int n = 0;
    for (int level : levels)
        if (reachable(level) && runtime().prefs().getInt(key("L", level), 0) == 1) ++n;
    return n;
}

// Unlike OpenCount, this does not ask whether the level is in the build, so the shard count can
// exceed the open count.
int WorldPage::TakenCount() const {
    int n = 0;
    for (int level : levels)
        if (runtime().prefs().getInt(key("LC", level), 0) == 1) ++n;
    return n;
}

void WorldPage::Refresh() {
    auto& prefs = runtime().prefs();
    bool assisted = false;
    // Stops at the shorter list, so a label without a level keeps its text.
    for (std::size_t i = 0; i < times.size() && i < levels.size(); ++i) {
        if (!times[i]) continue;
        const int best = prefs.getInt(key("BT", levels[i]), -1);
        // The default of -1 tells a level with no recorded time from a stored time of 0.
        if (best < 0) {
            times[i]->setText("");
            continue;
        }
        const bool withAssists = prefs.getInt(key("BTA", levels[i]), 0) == 1;
        // One assisted time among the labels shown is enough to add the explanation of the mark to
        // the summary.
        assisted |= withAssists;
        times[i]->setText(FormatTime(best) + (withAssists ? kAssistMark : ""));
    }
    if (!summary) return;
    const int count = static_cast<int>(levels.size());
    std::string line = "Levels open " + std::to_string(OpenCount()) + "/" + std::to_string(count) +
                       "    Shards " + std::to_string(TakenCount()) + "/" + std::to_string(count);
    if (assisted) line += std::string("    ") + kAssistMark + " with assists";
    summary->setText(line);
}

void WorldPage::onEnable() {
    Refresh();
}
