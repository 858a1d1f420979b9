/*
 * Checks the string table on three levels: a small two-language document built in memory, the
 * shipped strings with the shipped font and labels, and a live text label. The in-memory tests
 * load a fresh table each, then look up, format, switch language or feed it broken documents. The
 * shipped-content tests read the files from the source tree, so they fail when content drifts
 * apart even if no code has changed. The label test registers the table as a runtime service and
 * sees the label follow it.
 */
#include "engine/ui/string_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/ui/pixel_font.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_world.h"

namespace {

using engine::Json;
using engine::StringTable;

// The gaps are deliberate: menu.quit has no Chinese text, to exercise the fallback, and the
// English hint has a place {2} that the tests pass no argument for, besides braces that are not
// numbered places.
Json twoLanguages() {
    return Json::parse(R"({"format": 1, "languages": {"zh": "中文", "en": "English"},
        "default": "en", "strings": {
          "menu.play": {"en": "Play", "zh": "开始"},
          "menu.quit": {"en": "Quit"},
          "hint": {"en": "Press {0} to {1}, not {2}; {x} and {} stay", "zh": "按 {0} {1}"}}})");
}

StringTable loaded() {
    StringTable table;
    std::string error;
    // A fatal ASSERT needs a function returning void, so a failed load is only recorded here and
    // the table is still returned.
    EXPECT_TRUE(table.loadJson(twoLanguages(), "text/strings.json", error)) << error;
    return table;
}

TEST(StringTable, TheCurrentLanguageFallsBackToTheDefaultOneAndSwitchesAtOnce) {
    StringTable table = loaded();
    EXPECT_EQ(table.languages(), (std::vector<std::string>{"en", "zh"}));  // the default first
    EXPECT_EQ(table.languageName("zh"), "中文");
    EXPECT_EQ(table.language(), "en");
    EXPECT_EQ(table.text("menu.play"), "Play");
    const auto before = table.version();
    EXPECT_TRUE(table.setLanguage("zh"));
    EXPECT_GT(table.version(), before);  // labels know to look again
    EXPECT_EQ(table.text("menu.play"), "开始");
    EXPECT_EQ(table.text("menu.quit"), "Quit");  // not translated: the default language
    EXPECT_FALSE(table.setLanguage("fr"));       // unknown: nothing changes
    EXPECT_EQ(table.language(), "zh");
    const auto now = table.version();
    EXPECT_TRUE(table.setLanguage("zh"));
    EXPECT_EQ(table.version(), now);  // the same language is no change
}

TEST(StringTable, FormatFillsNumberedPlacesAndLeavesOtherBracesAlone) {
    StringTable table = loaded();
    // Two arguments fill {0} and {1}; {2} has none and becomes empty text, which leaves "not ;".
    EXPECT_EQ(table.format("hint", {"E", "grow"}), "Press E to grow, not ; {x} and {} stay");
    table.setLanguage("zh");
    EXPECT_EQ(table.format("hint", {"E", "变大"}), "按 E 变大");
}

TEST(StringTable, AMissingKeyShowsTheKeyAndIsReportedOnce) {
    StringTable table = loaded();
    // The capture must exist before the first lookup, since only one of the two lookups of the
    // same key logs the warning.
    engine::LogCapture log;
    EXPECT_EQ(table.text("menu.nothing"), "menu.nothing");
    EXPECT_EQ(table.text("menu.nothing"), "menu.nothing");
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains("\"menu.nothing\""));
}

TEST(StringTable, BrokenFilesNameTheFileAndThePlaceAndLeaveTheTableAsItWas) {
    // Each pair is a merge patch for the valid document and a part of the error it must cause. A
    // patch merges objects key by key, so {"languages": {"en": 3}} spoils one name and keeps "zh",
    // while an array replaces the whole object. The "fr" case also gives an English text, so that
    // the unknown language is its only mistake.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"format": 2})", "format: expected 1"},
        {R"({"languages": []})", "languages: expected"},
        {R"({"languages": {"en": 3}})", "languages.en: expected the language's own name"},
        {R"({"default": "fr"})", "default: expected one of the languages"},
        {R"({"strings": {"a": "Play"}})", "strings.a: expected"},
        {R"({"strings": {"a": {"fr": "Jouer", "en": "Play"}}})", "strings.a.fr: not one of"},
        {R"({"strings": {"a": {"zh": "开始"}}})", "strings.a: has no text in the default"},
        {R"({"strings": {"a": {"en": 5}}})", "strings.a.en: expected the text in quotes"},
        {R"({"colour": 1})", "unknown key \"colour\""},
    };
    for (const auto& [edit, message] : cases) {
        StringTable table = loaded();
        // A new document for each case keeps one patch from adding its mistake to the next.
        Json doc = twoLanguages();
        doc.merge_patch(Json::parse(edit));
        std::string error;
        EXPECT_FALSE(table.loadJson(doc, "text/strings.json", error)) << edit;
        // Searching backwards from position 0 can match only at the start, so this asks for the
        // file name as a prefix.
        EXPECT_EQ(error.rfind("text/strings.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(message), std::string::npos) << error;
        EXPECT_EQ(table.text("menu.play"), "Play") << edit;  // the old table stands
    }
}

// The shipped table: both languages complete, and the shipped font draws every character.
TEST(StringTable, TheShippedTableIsCompleteInBothLanguagesAndTheFontCoversIt) {
    std::ifstream in(RESOLUTE_SOURCE_DIR "/content/text/strings.json");
    ASSERT_TRUE(in);
    const Json doc = Json::parse(in);
    StringTable table;
    std::string error;
    ASSERT_TRUE(table.loadJson(doc, "text/strings.json", error)) << error;
    std::ifstream fontFile(RESOLUTE_SOURCE_DIR "/content/fonts/pixel_font.json");
    auto font = engine::PixelFont::fromJson(Json::parse(fontFile), "fonts/pixel_font.json", error);
    ASSERT_TRUE(font) << error;
    std::set<std::string> untranslated;
    for (const auto& [key, texts] : doc["strings"].items()) {
        // Only Chinese needs checking here: a string without a text in the default language is
        // refused by loadJson above.
        if (!texts.contains("zh")) untranslated.insert(key);
        for (const auto& [language, text] : texts.items())
            for (char32_t c : engine::decodeUtf8(text.get<std::string>()))
                EXPECT_TRUE(c == U'\n' || font->has(c))
                    << key << "." << language << " uses U+" << std::hex << static_cast<unsigned>(c)
                    << ": run tools/font/build_font.py";
    }
    // The message is evaluated only when the check fails, so begin() is never dereferenced on an
    // empty set. The set is sorted, so the first key in order is the one named.
    EXPECT_TRUE(untranslated.empty()) << *untranslated.begin() << " has no Chinese text";
}

// Every label of the shipped scenes and prefabs that names a key: the table has the key, and
// its English is the label's own text (a level renamed without its string would show the old
// name; a string renamed without its labels, the other way round).
TEST(StringTable, EveryShippedLabelsKeyIsInTheTableWithTheLabelsOwnEnglish) {
    std::ifstream in(RESOLUTE_SOURCE_DIR "/content/text/strings.json");
    // Taken by value, because the parsed document is a temporary that is gone after this line.
    const Json table = Json::parse(in)["strings"];
    int labels = 0;
    // A std::function, so that the lambda can call itself for nested objects and arrays at any
    // depth.
    std::function<void(const Json&, const std::string&)> walk = [&](const Json& n,
                                                                    const std::string& file) {
        if (n.is_object()) {
            if (n.value("type", "") == "Text" && n.contains("key")) {
                ++labels;
                const std::string key = n["key"].get<std::string>();
                // A failed ASSERT returns from this call of walk only, so the other labels are
                // still checked. It also guards the next lookup, as indexing a const Json with a
                // key it lacks is undefined.
                ASSERT_TRUE(table.contains(key)) << file << ": no string \"" << key << "\"";
                EXPECT_EQ(table[key]["en"].get<std::string>(), n.value("text", ""))
                    << file << ": the label of \"" << key << "\" and its string differ";
            }
            // The children of a matching label are walked as well, since the check above does not
            // end the visit.
            for (const auto& [k, v] : n.items()) walk(v, file);
        } else if (n.is_array()) {
            for (const auto& v : n) walk(v, file);
        }
    };
    // The iterator does not descend, so only JSON files directly inside these two folders are
    // walked.
    for (const char* folder : {"/content/scenes", "/content/prefabs"})
        for (const auto& e :
             std::filesystem::directory_iterator(RESOLUTE_SOURCE_DIR + std::string(folder)))
            if (e.path().extension() == ".json") {
                std::ifstream f(e.path());
                walk(Json::parse(f), e.path().filename().string());
            }
    EXPECT_GT(labels, 0);  // the walk found the labels at all
}

TEST(StringTable, ALabelWithAKeyShowsItsStringAndFollowsTheLanguageAtOnce) {
    ui_test::World w;
    auto& table = w.t.rt.addService(std::make_unique<StringTable>());
    std::string error;
    ASSERT_TRUE(table.loadJson(twoLanguages(), "text/strings.json", error)) << error;
    auto* r = w.rect("Label", {.5f, .5f}, {.5f, .5f}, {0, 0}, {900, 100});
    auto* label = ui_test::addRegistered<engine::Text>(r->gameObject(), "Text");
    label->text = "written";
    label->key = "menu.play";
    EXPECT_EQ(label->shownText(), "Play");
    table.setLanguage("zh");
    EXPECT_EQ(label->shownText(), "开始");
    // This differs from StringTable::text, which answers an unknown key with the key itself.
    label->key = "menu.unknown";  // a key the table lacks: the label's own text
    EXPECT_EQ(label->shownText(), "written");
    label->key = "menu.play";
    // The key is valid again at this point, so showing the new text proves that setText overrides
    // it; the plain assignment to text above did not.
    label->setText("Set by code");  // code that sets the text takes over from the key
    EXPECT_EQ(label->shownText(), "Set by code");
}

}  // namespace
