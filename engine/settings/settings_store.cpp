/*
 * Keeps named options and control bindings in memory and stores them in one JSON file. The
 * constructor reads the file through saveFile_, and parse() fills options_ and controls_ only when
 * the whole document is valid. Getters answer from options_ or give the caller's fallback, while
 * setters change memory and mark saveFile_ as changed. flushIfDirty(), which the destructor also
 * calls, turns that state into text and hands it to saveFile_. What serialize() writes has to stay
 * readable by parse().
 */
#include "engine/settings/settings_store.h"

#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/core/registry.h"
#include "engine/core/scene_loader.h"
#include "engine/core/utf8.h"
#include "engine/input/remap.h"

namespace engine {

namespace {
constexpr int kFormat = 1;

// A number that came from a float (a slider's 0.8f) is written as the float reads (0.8), not
// with the digits of its double (0.800000011920929); it reads back as the same float.
double asTyped(double value) {
    // 0.800000011920929 survives the trip through float unchanged, so it is printed as 0.8 and
    // read back as that double. A plain 0.8 differs from its float and is returned as it is, so a
    // further save writes the same digits.
    const float f = static_cast<float>(value);
    if (static_cast<double>(f) != value) return value;
    char buf[32];
    char* end = writeShortest(buf, buf + sizeof buf, f);
    if (end == buf) return value;
    double shortest = value;
    readNumber(buf, end, shortest);
    return shortest;
}

SaveFile::Wording settingsWording() {
    return {
        .tooLargeFor = "a settings file",
        .whatIsSaved = "the settings",
        .unreadableOutcome =
            ", the default options and controls are used and nothing is saved this session",
        .keptAsideOutcome = "using the default options and controls",
        .notKeptAsideOutcome =
            "the default options and controls are used and nothing is saved this session",
        .noticeSubject = "Settings",
        .noticeFallback = "using the defaults",
        .damagedNotice = "Settings are damaged: using the defaults, and nothing is saved.",
        .setAsideNotice = "Settings were damaged and have been set aside: using the defaults.",
    };
}
}  // namespace

SettingsStore::SettingsStore(std::filesystem::path directory, bool readOnly)
    : file_(directory.empty() ? std::filesystem::path() : directory / kFileName),
      saveFile_(directory, kFileName, settingsWording(),
                [](const std::string& message) { log::warning(message); }) {
    // Without a directory nothing is loaded, and the getters give their fallbacks.
    if (directory.empty()) return;
    // Writes are disabled before load() runs, because load() calls setAside() on a file that does
    // not parse.
    if (readOnly)
        saveFile_.disableWrites("");
    else
        saveFile_.removeLeftovers();  // no other copy writes this folder while this one may
    load();
}

SettingsStore::~SettingsStore() {
    flushIfDirty();
}

// ---- options ------------------------------------------------------------------------------

template <class T>
T SettingsStore::option(std::string_view name, T fallback, const char* expected) const {
    // A missing name gives the fallback silently. A value of another type, say "loud" where
    // getNumber() looks, is logged at the first such read of that name only, and it stays stored
    // until a setter replaces it.
    auto it = options_.find(name);
    if (it == options_.end()) return fallback;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    if (wrongTypeReported_.insert(std::string(name)).second)
        log::warning(file_.string() + ": options." + std::string(name) + ": expected " + expected +
                     "; the default is used");
    return fallback;
}

bool SettingsStore::getBool(std::string_view name, bool fallback) const {
    return option(name, fallback, "true or false");
}

double SettingsStore::getNumber(std::string_view name, double fallback) const {
    return option(name, fallback, "a number");
}

std::string SettingsStore::getString(std::string_view name, const std::string& fallback) const {
    return option(name, fallback, "a word in quotes");
}

void SettingsStore::setOption(const std::string& name, Value value) {
    auto it = options_.find(name);
    // Equal means the same type and value, so true over 1.0 is a change, while setting the same
    // value again marks nothing.
    if (it != options_.end() && it->second == value) return;
    options_[name] = std::move(value);
    saveFile_.markChanged();
}

void SettingsStore::setString(const std::string& name, const std::string& value) {
    setOption(name, value);
}

void SettingsStore::setBool(const std::string& name, bool value) {
    setOption(name, value);
}

void SettingsStore::setNumber(const std::string& name, double value) {
    // NaN and infinities are dropped and the old value stays, since JSON cannot express them. NaN
    // would also differ from itself in setOption() and mark a change each time.
    if (std::isfinite(value)) setOption(name, value);
}

// ---- controls -----------------------------------------------------------------------------

void SettingsStore::setControl(const ActionBindings& action) {
    // An action's bindings are replaced as a whole, and a new name is appended. Unlike
    // setOption(), this marks a change even when the bindings are equal.
    for (auto& a : controls_.actions)
        if (a.name == action.name) {
            a = action;
            saveFile_.markChanged();
            return;
        }
    controls_.actions.push_back(action);
    saveFile_.markChanged();
}

void SettingsStore::clearControls() {
    if (controls_.actions.empty()) return;
    controls_.actions.clear();
    saveFile_.markChanged();
}

BindingSet SettingsStore::withControls(const BindingSet& defaults) const {
    BindingSet out = defaults;
    std::vector<std::string> unmatched;
    // Only the copy is altered. Names that match no action stay in controls_, so serialize() still
    // writes them.
    overlayBindings(out, controls_, unmatched);
    for (const auto& name : unmatched)
        log::info(file_.string() + ": controls." + name +
                  ": the game has no such action any more; left out");
    return out;
}

// ---- the file -----------------------------------------------------------------------------

void SettingsStore::load() {
    std::optional<std::string> text = saveFile_.read();
    if (!text) return;
    std::string error;
    if (!parse(*text, error)) saveFile_.setAside(error);
}

bool SettingsStore::parse(const std::string& text, std::string& error) {
    const std::string file = file_.string();
    Json doc;
    if (!SceneLoader::parseJson(text, file, doc, error)) return false;
    auto fail = [&](const std::string& where, const std::string& what) {
        error = file + ": " + where + ": " + what;
        return false;
    };
    if (!doc.is_object()) return fail("top level", "expected an object, got " + describeJson(doc));
    // A missing format, a 2 or the text "1" refuses the whole file.
    if (!doc.contains("format") || doc["format"] != kFormat)
        return fail("format",
                    "expected 1, got " +
                        (doc.contains("format") ? describeJson(doc["format"]) : "nothing"));
    // Both are filled as locals and moved into the members at the very end, so an error halfway
    // leaves the store as it was.
    Options options;
    BindingSet controls;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        if (key == "format") continue;
        if (key == "options") {
            if (!it->is_object())
                return fail("options",
                            "expected an object of options by name, got " + describeJson(*it));
            // Whole numbers are stored as doubles too, so getNumber() finds a 3. One unsupported
            // value, such as null or a list, refuses the whole file and not just that option.
            for (auto o = it->begin(); o != it->end(); ++o) {
                if (o->is_boolean())
                    options[o.key()] = o->get<bool>();
                else if (o->is_number() && std::isfinite(o->get<double>()))
                    options[o.key()] = o->get<double>();
                else if (o->is_string() && isValidUtf8(o->get_ref<const std::string&>()))
                    options[o.key()] = o->get<std::string>();
                else
                    return fail("options." + o.key(),
                                "expected true, false, a number or a word in quotes, got " +
                                    describeJson(*o));
            }
        } else if (key == "controls") {
            // The bindings reader names places from "actions"; here they sit under "controls".
            Json wrapped = {{"format", 1}, {"actions", *it}};
            if (!parseBindings(wrapped, file, controls, error)) {
                // The search starts after the length of the file name, so a path that itself
                // contains ": actions" is not altered. The 9 is the length of ": actions".
                if (auto p = error.find(": actions", file.size()); p != std::string::npos)
                    error.replace(p, 9, ": controls");
                return false;
            }
        } else {
            // Skipping an unknown key would lose it at the next save, because serialize() writes
            // only the three known ones.
            return fail("top level", "unknown key \"" + key + "\" (format, options, controls)");
        }
    }
    options_ = std::move(options);
    controls_ = std::move(controls);
    return true;
}

std::string SettingsStore::serialize() const {
    Json doc = Json::object();
    doc["format"] = kFormat;
    Json options = Json::object();
    for (const auto& [name, value] : options_) {
        // The last branch relies on Value holding only a bool, a double or a string; with a
        // further type std::get would throw.
        if (const bool* b = std::get_if<bool>(&value))
            options[name] = *b;
        else if (const double* d = std::get_if<double>(&value))
            options[name] = asTyped(*d);
        else
            options[name] = std::get<std::string>(value);
    }
    doc["options"] = options;
    Json controls = Json::object();
    for (const ActionBindings& a : controls_.actions) controls[a.name] = actionToJson(a);
    doc["controls"] = controls;
    return doc.dump(2) + "\n";
}

void SettingsStore::save() {
    saveFile_.save(serialize());
}

void SettingsStore::flushIfDirty() {
    // The test comes first so that the text is built only when a write is wanted; save() itself
    // does not check.
    if (saveFile_.wantsFlush()) save();
}

}  // namespace engine
