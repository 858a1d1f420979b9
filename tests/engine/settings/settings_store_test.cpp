// The settings file: options and remapped controls round-trip, every change reaches the disk at
// the end of its frame through a temporary file, and a damaged file gives one warning naming
// the file and the place, is kept aside and leaves the defaults.
#include "engine/settings/settings_store.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/input/remap.h"
#include "support/test_runtime.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

ActionBindings jumpOn(const char* key) {
    ActionBindings a;
    a.name = "Jump";
    a.keys = {SDL_GetKeyFromName(key)};
    a.buttons = {SDL_CONTROLLER_BUTTON_Y};
    return a;
}

TEST(SettingsStore, OptionsAndControlsComeBackInTheNextSession) {
    testing_support::TempDir dir;
    {
        SettingsStore s(dir.path());
        EXPECT_FALSE(fs::exists(s.filePath()));  // nothing chosen, nothing written
        s.setBool(SettingsStore::kIntegerScaling, true);
        s.setNumber("musicVolume", 0.8f);
        s.setString("language", "zh");
        s.setControl(jumpOn("K"));
        s.setControl(jumpOn("J"));  // the later record of an action replaces the earlier one
        EXPECT_TRUE(s.isDirty());
        s.save();
        EXPECT_FALSE(s.isDirty());
    }
    EXPECT_EQ(dir.path() / "settings.json", SettingsStore(dir.path()).filePath());
    const std::string text = read(dir.path() / "settings.json");
    EXPECT_NE(text.find("\"musicVolume\": 0.8\n"), std::string::npos) << text;  // as typed
    SettingsStore again(dir.path());
    EXPECT_TRUE(again.getBool(SettingsStore::kIntegerScaling, false));
    EXPECT_FALSE(again.getBool(SettingsStore::kFullscreen, false));
    EXPECT_EQ(static_cast<float>(again.getNumber("musicVolume", 0)), 0.8f);
    EXPECT_EQ(again.getNumber("effectsVolume", 0.25), 0.25);
    EXPECT_EQ(again.getString("language", "en"), "zh");
    EXPECT_EQ(again.getString("speed", "none"), "none");
    ASSERT_EQ(again.controls().actions.size(), 1u);
    EXPECT_EQ(actionToJson(again.controls().actions[0]), actionToJson(jumpOn("J")));
    EXPECT_FALSE(again.isDirty());
}

TEST(SettingsStore, AChangeIsWrittenAtTheEndOfItsFrameAndTheSameValueWritesNothing) {
    testing_support::TestRuntime t;
    auto& s = t.rt.addService(std::make_unique<SettingsStore>(t.saves.path() / "user"));
    s.setBool(SettingsStore::kFullscreen, true);
    t.frames(1);
    ASSERT_TRUE(fs::exists(s.filePath()));
    EXPECT_FALSE(fs::exists(s.filePath().string() + ".tmp"));
    EXPECT_FALSE(s.isDirty());
    s.setBool(SettingsStore::kFullscreen, true);
    s.setNumber("x", std::nan(""));  // not a number: ignored
    EXPECT_FALSE(s.isDirty());
    s.clearControls();  // nothing to clear
    EXPECT_FALSE(s.isDirty());
}

TEST(SettingsStore, ControlsAreLaidOverTheDefaults) {
    testing_support::TestRuntime t{RESOLUTE_SOURCE_DIR "/content"};
    BindingSet defaults;
    std::string error;
    ASSERT_TRUE(loadBindingsFile(t.rt, "input/bindings.json", defaults, error)) << error;
    SettingsStore s(t.saves.path());
    s.setControl(jumpOn("J"));
    ActionBindings gone;
    gone.name = "Dash";
    s.setControl(gone);
    LogCapture log;
    const BindingSet merged = s.withControls(defaults);
    ASSERT_EQ(merged.actions.size(), defaults.actions.size());
    EXPECT_EQ(keyName((*slotKeys(merged, {"Jump", -1}))[0]), "J");
    EXPECT_EQ(slotKeys(merged, {"Jump", -1})->size(), 1u);
    EXPECT_EQ(slotKeys(merged, {"ScaleUp", -1})->size(), 1u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
    EXPECT_NE(log.lines()[0].text.find("controls.Dash"), std::string::npos);
    s.clearControls();
    EXPECT_EQ(actionToJson(s.withControls(defaults).actions[1]), actionToJson(defaults.actions[1]));
}

TEST(SettingsStore, ADamagedFileGivesOneWarningIsKeptAsideAndLeavesTheDefaults) {
    struct Case {
        const char* text;
        const char* place;  // what the warning must name besides the file
    };
    const Case cases[] = {
        {"{\"format\": 1, \"options\": {\"fullscreen\": tru}}", "settings.json:1:"},
        {"", "settings.json:1:1"},
        {"[1, 2]", "top level"},
        {"{\"options\": {}}", "format"},
        {"{\"format\": 2}", "format"},
        {"{\"format\": 1, \"options\": {\"fullscreen\": null}}", "options.fullscreen"},
        {"{\"format\": 1, \"options\": {\"language\": {}}}", "options.language"},
        {"{\"format\": 1, \"options\": []}", "options"},
        {"{\"format\": 1, \"controls\": {\"Jump\": {\"kind\": \"button\", \"keys\": [\"Spce\"]}}}",
         "controls.Jump.keys[0]"},
        {"{\"format\": 1, \"colour\": 3}", "unknown key \"colour\""},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        const fs::path file = dir.write("settings.json", c.text);
        LogCapture log;
        SettingsStore s(dir.path());
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        const auto& line = log.lines()[0];
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_NE(line.text.find(file.string()), std::string::npos) << line.text;
        EXPECT_NE(line.text.find(c.place), std::string::npos) << line.text;
        EXPECT_NE(line.text.find("settings.json.damaged-1"), std::string::npos) << line.text;
        EXPECT_FALSE(s.getBool(SettingsStore::kFullscreen, false)) << c.text;
        EXPECT_TRUE(s.controls().actions.empty());
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(read(dir.path() / "settings.json.damaged-1"), c.text);
        // The next save writes a fresh file and leaves the damaged one alone.
        s.setBool(SettingsStore::kFullscreen, true);
        s.save();
        EXPECT_TRUE(SettingsStore(dir.path()).getBool(SettingsStore::kFullscreen, false));
        EXPECT_EQ(read(dir.path() / "settings.json.damaged-1"), c.text);
    }
}

// A file that cannot be read and a folder another copy of the game writes: the player's file
// is left as it is and never written over; a file past the size of a settings file is damaged.
TEST(SettingsStore, AFileOutOfReachOrAReadOnlyStoreIsNeverWritten) {
    struct Case {
        const char* what;
        enum { Folder, Huge, Sound } file;
        bool readOnly;  // another copy holds the folder
        const char* notice;
        bool setAside;
    };
    const Case cases[] = {
        {"a folder where the file should be", Case::Folder, false, "cannot be read", false},
        {"a file larger than settings can be", Case::Huge, false, "set aside", true},
        {"another copy holds the folder", Case::Sound, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        const fs::path file = dir.path() / SettingsStore::kFileName;
        const std::string sound = "{\"format\": 1, \"options\": {\"fullscreen\": false}}";
        if (c.file == Case::Folder) {
            fs::create_directory(file);
            dir.write("settings.json/inside", "kept");
        } else {
            dir.write("settings.json", c.file == Case::Huge ? std::string(2 << 20, ' ') : sound);
        }
        LogCapture log;
        SettingsStore s(dir.path(), c.readOnly);
        EXPECT_EQ(log.lines().size(), std::string(c.notice).empty() ? 0u : 1u);
        if (!std::string(c.notice).empty()) {
            EXPECT_NE(s.playerNotice().find(c.notice), std::string::npos) << s.playerNotice();
        }
        EXPECT_EQ(fs::exists(dir.path() / "settings.json.damaged-1"), c.setAside);
        s.setBool(SettingsStore::kFullscreen, true);
        s.save();
        if (c.file == Case::Folder) {
            EXPECT_EQ(read(file / "inside"), "kept");
        }
        if (c.file == Case::Sound) {
            EXPECT_EQ(read(file), sound);
        }
        EXPECT_EQ(SettingsStore(dir.path()).getBool(SettingsStore::kFullscreen, false), c.setAside);
    }
}

TEST(SettingsStore, ASecondDamagedFileIsKeptBesideTheFirst) {
    testing_support::TempDir dir;
    dir.write("settings.json.damaged-1", "old");
    dir.write("settings.json", "{");
    LogCapture log;
    SettingsStore s(dir.path());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(read(dir.path() / "settings.json.damaged-1"), "old");
    EXPECT_EQ(read(dir.path() / "settings.json.damaged-2"), "{");
}

TEST(SettingsStore, AnOptionOfTheWrongKindIsReportedOnceAndReadsAsTheDefault) {
    testing_support::TempDir dir;
    dir.write("settings.json",
              R"({"format": 1, "options": {"fullscreen": 1, "musicVolume": true, "language": 2,
                  "integerScaling": "yes"}})");
    SettingsStore s(dir.path());
    LogCapture log;
    EXPECT_TRUE(s.getBool(SettingsStore::kFullscreen, true));
    EXPECT_FALSE(s.getBool(SettingsStore::kFullscreen, false));
    EXPECT_EQ(s.getNumber("musicVolume", 0.5), 0.5);
    EXPECT_EQ(s.getString("language", "en"), "en");
    EXPECT_FALSE(s.getBool(SettingsStore::kIntegerScaling, false));
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_NE(log.lines()[0].text.find("options.fullscreen"), std::string::npos);
    EXPECT_NE(log.lines()[1].text.find("options.musicVolume"), std::string::npos);
    EXPECT_NE(log.lines()[2].text.find("options.language"), std::string::npos);
    EXPECT_NE(log.lines()[3].text.find("options.integerScaling"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path() / "settings.json"));  // readable: not moved aside
}

TEST(SettingsStore, ALeftoverTemporaryFileIsRemovedAndTheFileKept) {
    testing_support::TempDir dir;
    dir.write("settings.json", R"({"format": 1, "options": {"fullscreen": true}})");
    dir.write("settings.json.tmp", "{\"format\": 1, \"opt");
    SettingsStore s(dir.path());
    EXPECT_TRUE(s.getBool(SettingsStore::kFullscreen, false));
    EXPECT_FALSE(fs::exists(dir.path() / "settings.json.tmp"));
}

}  // namespace
}  // namespace engine
