// Every text a player reads, by key, in each language of a strings file (the game ships
// content/text/strings.json). One language is current; switching it takes effect at once:
// labels that name a key redraw in the new language on their next frame.
//
// The file (format 1):
//   {"format": 1, "languages": {"en": "English", "zh": "中文"}, "default": "en",
//    "strings": {"menu.play": {"en": "Play", "zh": "开始"}, ...}}
// Every string must be given in the default language; another language may leave one out,
// which then shows in the default language. "{0}", "{1}" … in a string stand for the values
// given to format().
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/service.h"

namespace engine {

class Runtime;

class StringTable : public Service {
  public:
    /// A table with no strings and one language, "en".
    StringTable();

    /// Reads a strings document; false with an error naming the file and the place (the table
    /// is left as it was).
    bool loadJson(const Json& doc, const std::string& name, std::string& error);

    /// The language codes: the default one first, then the others by code.
    const std::vector<std::string>& languages() const { return languages_; }
    /// A language's own name ("English", "中文"); the code itself when unknown.
    std::string languageName(const std::string& code) const;
    /// The current language's code.
    const std::string& language() const { return language_; }
    /// Makes a language current; false (and nothing changes) when the table lacks it.
    bool setLanguage(const std::string& code);
    /// Counts language changes, so a label knows when to look its key up again.
    std::uint64_t version() const { return version_; }

    /// Whether the table has the key.
    bool has(const std::string& key) const { return strings_.count(key) != 0; }
    /// The key's text in the current language (else the default one); the key itself, reported
    /// once, when the table lacks it.
    const std::string& text(const std::string& key) const;
    /// The key's text with "{0}", "{1}" … replaced by the values.
    std::string format(const std::string& key, const std::vector<std::string>& values) const;

    /// The key's text from the runtime's table; `fallback` (unreported) without a table or
    /// without the key, so game code keeps its words where no strings file is installed.
    static std::string textOf(Runtime& rt, const std::string& key, const std::string& fallback);
    /// The same with "{0}", "{1}" … replaced by the values (in the fallback too).
    static std::string formatOf(Runtime& rt, const std::string& key,
                                const std::string& fallbackPattern,
                                const std::vector<std::string>& values);

  private:
    static std::string fill(const std::string& pattern, const std::vector<std::string>& values);

    std::vector<std::string> languages_{"en"};
    std::map<std::string, std::string> names_;
    std::string default_ = "en", language_ = "en";
    std::map<std::string, std::map<std::string, std::string>> strings_;
    std::uint64_t version_ = 0;
    mutable std::set<std::string> reported_;
};

}  // namespace engine
