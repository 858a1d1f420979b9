/*
 * Holds translated strings and answers lookups by key, falling back from the current language to
 * the default one and then to the key or the caller's own words. loadJson checks a whole document
 * into local containers and swaps them in only at the end. That check also gives each entry a
 * default-language text, which text() relies on. Loading and switching language both raise
 * version_, the signal for labels to look up again. The static helpers find the table through the
 * runtime and work without one.
 */
#include "engine/ui/string_table.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/utf8.h"

namespace engine {

StringTable::StringTable() = default;

bool StringTable::loadJson(const Json& doc, const std::string& name, std::string& error) {
    // Returns false so that each check can set the error and leave in one statement.
    auto fail = [&](const std::string& place, const std::string& what) {
        error = name + ": " + place + ": " + what;
        return false;
    };
    if (!doc.is_object()) return fail("top level", "expected an object, got " + describeJson(doc));
    if (!doc.contains("format") || doc["format"] != 1)
        return fail("format",
                    "expected 1, got " + (doc.contains("format") ? describeJson(doc["format"])
                                                                 : std::string("nothing")));
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "format" && it.key() != "languages" && it.key() != "default" &&
            it.key() != "strings")
            return fail("top level",
                        "unknown key \"" + it.key() + "\" (format, languages, default, strings)");
    auto langs = doc.find("languages");
    if (langs == doc.end() || !langs->is_object() || langs->empty())
        return fail("languages", "expected {\"en\": \"English\", ...}");
    std::vector<std::string> languages;
    std::map<std::string, std::string> names;
    // The languages follow in the order of their codes, the default one first.
    for (auto it = langs->begin(); it != langs->end(); ++it) {
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            return fail("languages." + it.key(), "expected the language's own name");
        languages.push_back(it.key());
        names[it.key()] = it->get<std::string>();
    }
    auto def = doc.find("default");
    // The default must be a declared language, since it becomes the fallback for lookups and for
    // language_.
    if (def == doc.end() || !def->is_string() || !names.count(def->get<std::string>()))
        return fail("default", "expected one of the languages");
    const std::string fallback = def->get<std::string>();
    // The default language leads the list.
    std::stable_partition(languages.begin(), languages.end(),
                          [&](const std::string& l) { return l == fallback; });
    auto list = doc.find("strings");
    if (list == doc.end() || !list->is_object())
        return fail("strings", "expected {\"key\": {\"" + fallback + "\": \"text\", ...}, ...}");
    std::map<std::string, std::map<std::string, std::string>> strings;
    for (auto it = list->begin(); it != list->end(); ++it) {
        const std::string place = "strings." + it.key();
        if (!it->is_object()) return fail(place, "expected {\"" + fallback + "\": \"text\", ...}");
        // Creates the entry even when the object is empty; the check for the default language
        // after the loop then rejects it.
        auto& entry = strings[it.key()];
        for (auto t = it->begin(); t != it->end(); ++t) {
            if (!names.count(t.key()))
                return fail(place + "." + t.key(), "not one of the languages");
            if (!t->is_string() || !isValidUtf8(t->get_ref<const std::string&>()))
                return fail(place + "." + t.key(), "expected the text in quotes");
            entry[t.key()] = t->get<std::string>();
        }
        // text() dereferences its default-language lookup without a test, so an entry lacking that
        // text must not get into the table.
        if (!entry.count(fallback))
            return fail(place, "has no text in the default language \"" + fallback + "\"");
    }
    // Nothing below can reject the document, so a failed load has not touched a member.
    languages_ = std::move(languages);
    names_ = std::move(names);
    default_ = fallback;
    strings_ = std::move(strings);
    // A reload keeps the player's language if the new document still has it.
    if (!names_.count(language_)) language_ = default_;
    ++version_;
    // Keys missing from the new strings are reported afresh, even if they were reported before.
    reported_.clear();
    return true;
}

std::string StringTable::languageName(const std::string& code) const {
    auto it = names_.find(code);
    return it == names_.end() ? code : it->second;
}

bool StringTable::setLanguage(const std::string& code) {
    if (std::find(languages_.begin(), languages_.end(), code) == languages_.end()) return false;
    // Leaves version_ alone, so choosing the current language again causes no fresh lookups.
    if (code == language_) return true;
    language_ = code;
    ++version_;
    return true;
}

// The result is a reference, either into strings_, where the next successful load replaces it, or
// to the caller's own key, so it must not outlive a temporary passed as the key.
const std::string& StringTable::text(const std::string& key) const {
    auto it = strings_.find(key);
    if (it == strings_.end()) {
        // insert reports whether the key was new, which limits the warning to one per key even if
        // a label asks on every frame.
        if (reported_.insert(key).second)
            log::warning("strings: no text for \"" + key + "\"; the key is shown instead");
        return key;
    }
    auto t = it->second.find(language_);
    // The current language may leave a string out; the default one cannot, as loadJson has
    // checked.
    if (t == it->second.end()) t = it->second.find(default_);
    return t->second;
}

std::string StringTable::format(const std::string& key,
                                const std::vector<std::string>& values) const {
    return fill(text(key), values);
}

std::string StringTable::textOf(Runtime& rt, const std::string& key, const std::string& fallback) {
    const StringTable* table = rt.service<StringTable>();
    // has() is asked first, so a missing key gives the fallback without the warning text() would
    // log.
    return table && table->has(key) ? table->text(key) : fallback;
}

std::string StringTable::formatOf(Runtime& rt, const std::string& key,
                                  const std::string& fallbackPattern,
                                  const std::vector<std::string>& values) {
    const StringTable* table = rt.service<StringTable>();
    return fill(table && table->has(key) ? table->text(key) : fallbackPattern, values);
}

// Replaces placeholders in one pass from left to right. Inserted values are not scanned again, so
// a value that itself contains "{0}" appears as written.
std::string StringTable::fill(const std::string& pattern, const std::vector<std::string>& values) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            const std::size_t close = pattern.find('}', i);
            // Accepts one or two digits between the braces: "{12}" has close - i = 3 and passes,
            // while "{}", "{123}" and "{name}" are copied as they stand. The digit test and the
            // length limit also keep std::stoul from throwing.
            if (close != std::string::npos && close > i + 1 && close - i <= 3 &&
                std::all_of(pattern.begin() + i + 1, pattern.begin() + close,
                            [](char c) { return c >= '0' && c <= '9'; })) {
                const std::size_t n = std::stoul(pattern.substr(i + 1, close - i - 1));
                // An index without a value drops the placeholder: "{2}" with two values adds
                // nothing.
                if (n < values.size()) out += values[n];
                // Stops on the closing brace; the loop's own increment steps past it.
                i = close;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace engine
