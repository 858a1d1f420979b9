/*
 * Adds up scaled frame time for a level and carries it from one load to the next through the
 * preferences. The first frame reads the stored clock, each later frame adds to elapsed_ unless a
 * wipe shows, and either Finish or onDestroyed writes the totals back. Times from earlier loads
 * are kept in milliseconds and elapsed_ in seconds, so every total is earlier + elapsed_ * 1000.
 * Nothing is counted or stored before the first frame has set started_.
 */
#include "SpeedrunTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Assists.h"
#include "SceneTransitionShower.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/ui/string_table.h"
#include "engine/ui/text.h"

namespace {
engine::Registration<SpeedrunTimer> speedrunTimerRegistration(
    "SpeedrunTimer", "In-game time of the level and of the whole game; keeps best times",
    [](auto& t) {
        t.field("label", &SpeedrunTimer::label, "where the times are shown")
            .field("level", &SpeedrunTimer::level,
                   "the level number (0: from the scene name \"LevelN\")");
        t.op("Finish", &SpeedrunTimer::Finish);
    });

// Milliseconds kept in an int preference: about 24 days of play, far beyond any run.
constexpr double kMaxMs = 2.0e9;

// Clamping comes before rounding so that the result fits an int: 1234.6 gives 1235, a negative
// time gives 0, and anything above kMaxMs gives 2000000000.
int toMs(double ms) {
    return static_cast<int>(std::lround(std::clamp(ms, 0.0, kMaxMs)));
}

// Returns the number only when nothing but digits follows the prefix: "Level12" gives 12, while
// "Level", "Level1a" and a null scene give 0, which callers treat as no numbered level.
int levelFromSceneName(const engine::Scene* scene) {
    if (!scene) return 0;
    const std::string& name = scene->name();
    const std::string prefix = "Level";
    // The limit of 9 characters leaves at most four digits after the prefix, so n cannot overflow.
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() || name.size() > 9) return 0;
    int n = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}
}  // namespace

void SpeedrunTimer::onFirstFrame() {
    if (level <= 0) level = levelFromSceneName(gameObject().scene());
    // The object's id is kept instead of a pointer; wiping() looks it up anew each time and takes
    // a failed lookup as no wipe.
    if (auto* shower = runtime().findObjectOfType<SceneTransitionShower>(true))
        wipeObject_ = shower->gameObject().id();
    started_ = true;
    // A scene that is not a numbered level (a test room) shows its time but keeps none.
    if (level <= 0) return;
    auto& prefs = runtime().prefs();
    // The stored clock is resumed only if it belongs to this level. With 3 stored, loading level 3
    // goes on from its saved time, while loading level 4 starts at 0 without the assisted mark.
    const bool sameLevel = prefs.getInt(kRunLevelKey, 0) == level;
    // The whole game's clock starts with a fresh run of the first level.
    if (level == 1 && !sameLevel) prefs.setInt(kRunGameTimeKey, 0);
    earlierMs_ = sameLevel ? prefs.getInt(kRunLevelTimeKey, 0) : 0;
    assisted_ = sameLevel && prefs.getInt(kRunAssistedKey, 0) != 0;
    gameEarlierMs_ = prefs.getInt(kRunGameTimeKey, 0);
    prefs.setInt(kRunLevelKey, level);
    show();
}

bool SpeedrunTimer::wiping() const {
    if (!wipeObject_) return false;
    const engine::GameObject* o = runtime().objectById(wipeObject_);
    return o && o->activeInHierarchy();
}

void SpeedrunTimer::onFrame() {
    if (!started_) return;
    if (!finished_ && !wiping()) {
        elapsed_ += runtime().time().deltaTime();  // scaled: nothing while paused
        // The mark sticks once set: switching an assist off later does not clear it. A frame with
        // no scaled time cannot set it, so an assist turned on and off again during a pause leaves
        // the run unmarked.
        if (runtime().time().deltaTime() > 0) assisted_ = assisted_ || Assists::anyOn(runtime());
    }
    show();
}

void SpeedrunTimer::Finish() {
    if (!started_ || finished_) return;
    // Set before the level check so that the clock of an unnumbered scene stops too, though
    // nothing is stored for it.
    finished_ = true;
    if (level <= 0) return;
    auto& prefs = runtime().prefs();
    const int ms = toMs(earlierMs_ + elapsed_ * 1000.0);
    const std::string best = kBestTimePrefix + std::to_string(level);
    const std::string bestAssisted = kBestAssistedPrefix + std::to_string(level);
    const bool assisted = assisted_ || Assists::anyOn(runtime());
    // -1 stands for no best time yet, so the first finish is kept whatever its length.
    const int earlier = prefs.getInt(best, -1);
    // A time without assists beats an assisted one of the same length.
    const bool earlierAssisted = prefs.getInt(bestAssisted, 0) != 0;
    if (earlier < 0 || ms < earlier || (ms == earlier && earlierAssisted && !assisted)) {
        prefs.setInt(best, ms);
        prefs.setInt(bestAssisted, assisted ? 1 : 0);
    }
    prefs.setInt(kRunGameTimeKey, toMs(gameEarlierMs_ + elapsed_ * 1000.0));
    // These resets last because onDestroyed returns early once finished_ is set and does not write
    // the old clock back.
    prefs.setInt(kRunLevelKey, 0);  // the next visit starts a fresh clock
    prefs.setInt(kRunLevelTimeKey, 0);
    prefs.setInt(kRunAssistedKey, 0);
    // The counted time moves into the earlier totals, so the displayed times stay the same: 61000
    // ms earlier plus 2.5 s becomes 63500 ms with elapsed_ at 0.
    elapsed_ = 0;
    earlierMs_ = ms;
    gameEarlierMs_ = prefs.getInt(kRunGameTimeKey, 0);
    show();
}

void SpeedrunTimer::onDestroyed() {
    // Without the started_ test, a timer destroyed before its first frame would overwrite the
    // stored clock with zeros.
    if (!started_ || finished_ || level <= 0) return;
    // A restart or a quit: the level's clock goes on where it stopped.
    auto& prefs = runtime().prefs();
    prefs.setInt(kRunLevelTimeKey, toMs(earlierMs_ + elapsed_ * 1000.0));
    prefs.setInt(kRunAssistedKey, assisted_ ? 1 : 0);
    prefs.setInt(kRunGameTimeKey, toMs(gameEarlierMs_ + elapsed_ * 1000.0));
}

double SpeedrunTimer::levelSeconds() const {
    return (earlierMs_ + elapsed_ * 1000.0) / 1000.0;
}

double SpeedrunTimer::gameSeconds() const {
    return (gameEarlierMs_ + elapsed_ * 1000.0) / 1000.0;
}

std::string SpeedrunTimer::formatTime(double seconds) {
    // Rounding to whole milliseconds before splitting lets the carry reach the minutes: 59.9996 s
    // becomes 60000 ms and reads "1:00.000", not "0:60.000".
    const long long ms = std::llround(std::clamp(seconds, 0.0, kMaxMs / 1000.0) * 1000.0);
    // For example, 3723004 ms splits into 1 h, 2 m, 3 s and 4 ms, shown as "1:02:03.004".
    const long long h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, f = ms % 1000;
    char buffer[32];
    if (h > 0)
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld.%03lld", h, m, s, f);
    else
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld.%03lld", m, s, f);
    return buffer;
}

void SpeedrunTimer::show() {
    if (!label) return;
    const bool shown = Assists::timerShown(runtime());
    if (label->gameObject().activeSelf() != shown) label->gameObject().setActive(shown);
    if (!shown) return;
    const long long ms = std::llround(levelSeconds() * 1000.0);
    const engine::StringTable* strings = runtime().service<engine::StringTable>();
    const std::uint64_t version = strings ? strings->version() : 0;
    // The text is rebuilt only when the milliseconds or the string table's version change.
    // shownMs_ starts at -1, which a clock at 0 does not match, so the first visible call writes
    // the label.
    if (ms == shownMs_ && version == shownVersion_) return;
    shownMs_ = ms;
    shownVersion_ = version;
    using engine::StringTable;
    engine::Runtime& rt = runtime();
    std::string text =
        StringTable::formatOf(rt, "timer.level", "Level {0}", {formatTime(levelSeconds())}) + "\n" +
        StringTable::formatOf(rt, "timer.game", "Game {0}", {formatTime(gameSeconds())});
    if (assisted_ || Assists::anyOn(rt))
        text += " " + StringTable::textOf(rt, "timer.assisted", "(assists)");
    label->setText(std::move(text));
}
