// The player's options and remapped controls, kept in "settings.json" in the per-user data
// folder (beside the preference file). The shipped defaults stay in the content folder
// (input/bindings.json and the components' own values); the file holds only what the player
// chose:
//
//   { "format": 1,
//     "options":  { "fullscreen": false, "integerScaling": true, "musicVolume": 0.6 },
//     "controls": { "Jump": { "kind": "button", "keys": ["J"], "buttons": ["a"] } } }
//
// Options are numbers or flags by name; "controls" holds whole actions in the bindings file's
// form (see bindings.h), laid over the shipped actions of the same name and kind.
//
// Every change is written at the end of its frame, atomically, and the file is handled as a
// SaveFile when something is wrong with it: a damaged file (bad JSON, a wrong field, larger
// than a save file can be) is reported once (a warning naming the file and the place), kept
// aside as "settings.json.damaged-<n>", and the defaults are used; a file that exists but
// cannot be read (permission) is left as it is, reported once, and nothing is written this
// session. Either case leaves one short message for the player (playerNotice).
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/service.h"
#include "engine/input/bindings.h"
#include "engine/storage/save_file.h"

namespace engine {

class SettingsStore : public Service {
  public:
    static constexpr const char* kFileName = "settings.json";
    /// Option names the platform applies itself (flags).
    static constexpr const char* kFullscreen = "fullscreen";
    static constexpr const char* kIntegerScaling = "integerScaling";
    /// The language of the texts (a code of the strings table, "en", "zh").
    static constexpr const char* kLanguage = "language";

    /// Reads the settings file of `directory` (none yet: every default); an empty directory
    /// keeps everything in memory. A read-only store (another copy of the game holds the
    /// folder) reads the file but never writes it.
    explicit SettingsStore(std::filesystem::path directory, bool readOnly = false);
    ~SettingsStore() override;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// A flag option, or `fallback` when the player never set it.
    bool getBool(std::string_view name, bool fallback) const;
    /// A number option, or `fallback` when the player never set it.
    double getNumber(std::string_view name, double fallback) const;
    /// A word option (a language code), or `fallback` when the player never set it.
    std::string getString(std::string_view name, const std::string& fallback) const;
    /// True if the player set the option.
    bool has(std::string_view name) const { return options_.find(name) != options_.end(); }
    /// Sets a flag option (saved at the end of the frame).
    void setBool(const std::string& name, bool value);
    /// Sets a number option (saved at the end of the frame; a value that is not finite is
    /// ignored).
    void setNumber(const std::string& name, double value);

    /// Sets a word option (saved at the end of the frame).
    void setString(const std::string& name, const std::string& value);

    /// The actions the player remapped, in the order first remapped.
    const BindingSet& controls() const { return controls_; }
    /// Records a remapped action, replacing an earlier record of the same name.
    void setControl(const ActionBindings& action);
    /// Forgets every remapped action (back to the shipped controls).
    void clearControls();
    /// The shipped bindings with the remapped actions laid over them; a remapped action that
    /// the shipped bindings no longer have is left out with one info line.
    BindingSet withControls(const BindingSet& defaults) const;

    /// Writes the file now.
    void save();
    /// Writes the file if something changed since the last write.
    void flushIfDirty();
    /// Phase 8: the frame's changes reach the disk.
    void onEndOfFrame() override { flushIfDirty(); }

    /// The file read and written.
    const std::filesystem::path& filePath() const { return file_; }
    /// True while a change waits to be written.
    bool isDirty() const { return saveFile_.isDirty(); }
    /// True when the last attempt to write the file failed (reported already).
    bool writeFailed() const { return saveFile_.writeFailed(); }
    /// The one short message the player should see about the settings file, or "".
    const std::string& playerNotice() const { return saveFile_.playerNotice(); }

  private:
    using Value = std::variant<bool, double, std::string>;
    // An option of type T, or `fallback` (with one warning naming `expected`) when the player's
    // file holds another kind of value.
    template <class T>
    T option(std::string_view name, T fallback, const char* expected) const;
    void setOption(const std::string& name, Value value);
    void load();
    bool parse(const std::string& text, std::string& error);
    std::string serialize() const;

    std::filesystem::path file_;
    // Looked up by views, so reading an option every frame makes no string.
    using Options = std::map<std::string, Value, std::less<>>;
    Options options_;
    BindingSet controls_;
    SaveFile saveFile_;
    mutable std::set<std::string> wrongTypeReported_;
};

}  // namespace engine
