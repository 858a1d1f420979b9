// The level checker: the shipped game keeps the level contract; a fixture level is broken one
// way at a time and each breach is reported with its file and object.
#include "app/level_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/options.h"
#include "app/platform.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "support/test_runtime.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::TempDir;

// A runtime with the game's services, as `resolute --check` runs, over a content folder.
struct Checker {
    // The runtime gets the content folder under test and a save folder of its own, so a check
    // neither reads nor changes saved data from elsewhere.
    explicit Checker(const fs::path& content)
        : rt({content, save.path() / "save", true, false, 1}) {
        engine::log::setStderrEnabled(false);
        app::Options o;
        o.headless = true;
        o.width = 320;
        o.height = 180;
        std::string error;
        // EXPECT is used because ASSERT returns from its function and cannot be used in a
        // constructor. After a failure the construction goes on, with the error text in the test's
        // output.
        EXPECT_TRUE(app::installPlatform(rt, o, platform, error)) << error;
        EXPECT_TRUE(rt.scenes().loadBuildList("build.json", error)) << error;
    }
    int run() {
        // Empties the report first, so the text belongs to the latest run only. The return value
        // is the number of problems.
        report.str("");
        return app::runLevelCheck(rt, report);
    }
    // The order of the members matters: rt is built from save's path, so save has to come first.
    // Destruction runs in reverse, so the platform goes before the runtime and the runtime before
    // its save folder.
    TempDir save;
    engine::Runtime rt;
    app::Platform platform;
    std::ostringstream report;
};

const fs::path kFixture = fs::path(RESOLUTE_FIXTURES) / "levels";

// The fixture copied to a fresh folder with Level1 changed by `edit`.
struct BrokenCopy {
    explicit BrokenCopy(const std::function<void(json&)>& edit) {
        // The edit works on a copy, so the fixture itself stays as it is for the other cases and
        // tests.
        fs::copy(kFixture, dir.path(), fs::copy_options::recursive);
        const fs::path scene = dir.path() / "scenes/Level1.json";
        // The temporary input stream closes at the end of this statement, before the same file is
        // opened for writing below. The temporary output stream closes in the same way, so a
        // Checker built later reads the complete file.
        json doc = json::parse(std::ifstream(scene));
        edit(doc);
        std::ofstream(scene) << doc.dump(2);
    }
    TempDir dir;
};

// The Level1 object of that name.
json& object(json& doc, const std::string& name) {
    // Searches the top-level objects only; the cases reach nested ones through "children" by
    // index.
    for (json& o : doc["objects"])
        if (o.value("name", "") == name) return o;
    // Throwing on an unknown name makes a case fail when the fixture is renamed, where otherwise
    // its edit would change nothing.
    throw std::runtime_error("no object " + name);
}
}  // namespace

TEST(LevelCheck, ShippedGameKeepsTheLevelContract) {
    Checker c(fs::path(RESOLUTE_SOURCE_DIR) / "content");
    EXPECT_EQ(c.run(), 0) << c.report.str();
    // Every level of the build list was looked at as a level.
    int levels = 0;
    // Counts the names that begin with "Level", except Level31; rfind with position 0 matches at
    // the start of the string only.
    for (const std::string& name : c.rt.scenes().buildList())
        if (name.rfind("Level", 0) == 0 && name != "Level31") ++levels;
    // Keeps the test from passing on an empty or much shortened build list, for which "(0 levels):
    // 0 problems" would also match.
    EXPECT_GE(levels, 10);
    EXPECT_NE(c.report.str().find("(" + std::to_string(levels) + " levels): 0 problems"),
              std::string::npos)
        << c.report.str();
}

TEST(LevelCheck, BrokenReferenceInAMapIsReportedWithTheMapAndTheObject) {
    Checker c(kFixture);
    // The unedited fixture has exactly one problem, the reference to object 99 in Level2's map.
    // The tests on edited copies count on it being there.
    EXPECT_EQ(c.run(), 1) << c.report.str();
    const std::string r = c.report.str();
    EXPECT_NE(r.find("scenes/Level2.json: \"map\": levels/broken.tmj: object 1 \"Warp\": property "
                     "\"warpGateTarget\" refers to object 99"),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("checked 2 scenes (1 levels): 1 problem"), std::string::npos) << r;
}

TEST(LevelCheck, EachBreachOfTheContractIsNamed) {
    // The field what labels a failure, edit breaks Level1 in one way, and expected is a part of
    // the report, not the whole of it.
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* expected;
    } cases[] = {
        {"no bounds", [](json& d) { object(d, "Bounds")["tag"] = "Untagged"; },
         "scenes/Level1.json: the level has no object tagged \"Bounds\""},
        {"exit to nowhere", [](json& d) { object(d, "Exit")["components"][1]["sceneName"] = "7"; },
         "scenes/Level1.json: object \"Exit\": Exit leads to \"Level7\", which is not in the build "
         "list"},
        {"exit not a number",
         [](json& d) { object(d, "Exit")["components"][1]["sceneName"] = "next"; },
         "object \"Exit\": Exit.sceneName \"next\" is not a level number"},
        {"no ratio map", [](json& d) { object(d, "SceneMaps")["children"].erase(1); },
         "object \"SceneMaps\": no ratio map \"Tilemaps_8x\" for the offered ratio 8"},
        {"hidden ratio map",
         [](json& d) { object(d, "SceneMaps")["children"][1]["active"] = false; },
         "object \"SceneMaps/Tilemaps_8x\": the ratio map is hidden"},
        {"no SceneMaps", [](json& d) { object(d, "SceneMaps")["name"] = "Maps"; },
         "the level has no object \"SceneMaps\""},
        {"no selector",
         [](json& d) { object(d, "Interface")["children"][2]["components"].erase(2); },
         "the level has no ratio selector"},
        {"selector starts at 8",
         [](json& d) {
             // Swaps in a list that begins with the mark of 8, so the selector no longer starts
             // with "16".
             object(d, "Interface")["children"][2]["components"][2]["ScaleRectTransforms"] = {
                 "../8", "../16"};
         },
         "object \"Interface/8\": the selector's first mark must be \"16\""},
        {"empty sprite entry",
         [](json& d) { object(d, "Gate")["components"][2]["sprites"]["4"] = nullptr; },
         "object \"Gate\": ThinGate.sprites[4] is empty"},
        {"no ghost", [](json& d) { object(d, "Gate")["children"] = json::array(); },
         "object \"Gate\": ThinGate needs the child \"TransitionShower\""},
        {"warp gate without partner",
         [](json& d) { object(d, "WarpB")["components"][0]["warpGateTarget"] = nullptr; },
         "object \"WarpB\": WarpGate.warpGateTarget refers to nothing"},
        {"start ratio not offered",
         [](json& d) { object(d, "GameController")["components"][0]["startResolutionRatio"] = 4; },
         "object \"GameController\": GameController.startResolutionRatio 4 is not among the "
         "offered ratios"},
        {"no collectible", [](json& d) { object(d, "Gem")["components"].erase(3); },
         "a level has one collectible (LevelCollection), found 0"},
        {"no valid ratio",
         [](json& d) {
             // Neither 3 nor 5 is one of 1, 2, 4, 8 and 16, so nothing on offer remains, although
             // the list is not empty.
             object(d, "GameController")["components"][0]["avaliableResolutionRatios"] = {3, 5};
         },
         "GameController.avaliableResolutionRatios offers no ratio (1, 2, 4, 8 or 16)"},
        {"player spawn far outside the maps",
         [](json& d) {
             // Far off downwards, while the gate in the next case is far off sideways, so both
             // axes are covered.
             object(d, "Player")["transform"]["position"] = {1, -400};
         },
         "object \"Player\": stands at (1, -400), far outside the level's maps"},
        {"element far outside the maps",
         [](json& d) {
             object(d, "Gate")["transform"]["position"] = {900, 2.5};
         },
         "object \"Gate\": stands at (900, 2.5), far outside the level's maps"},
    };
    // Each case gets a fresh copy, so edits do not add up. The copy is declared before the Checker
    // and so outlives it, as the runtime reads its content from that folder. The count is a lower
    // bound because one edit may cause more than one problem.
    for (const Case& k : cases) {
        BrokenCopy copy(k.edit);
        Checker c(copy.dir.path());
        // The broken map of Level2 adds its own problem.
        EXPECT_GE(c.run(), 2) << k.what << "\n" << c.report.str();
        EXPECT_NE(c.report.str().find(k.expected), std::string::npos) << k.what << "\n"
                                                                      << c.report.str();
    }
}

// The same impossible levels, loaded to be played: the level says what is wrong as it loads.
TEST(LevelLoad, AnImpossibleLevelSaysSoOnceAsItLoads) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* expected;
    } cases[] = {
        {"no valid ratio",
         [](json& d) {
             object(d, "GameController")["components"][0]["avaliableResolutionRatios"] = {0, 3};
         },
         "avaliableResolutionRatios offers no ratio (1, 2, 4, 8 or 16)"},
        {"player spawn far outside the maps",
         [](json& d) {
             object(d, "Player")["transform"]["position"] = {-300, 2};
         },
         "Level1: \"Player\" stands at (-300, 2), far outside the level's maps"},
    };
    for (const Case& k : cases) {
        // Names the case in the output of the checks below, which do not print it themselves.
        SCOPED_TRACE(k.what);
        BrokenCopy copy(k.edit);
        Checker c(copy.dir.path());
        // Capturing starts after the Checker is set up and before the load, so it holds what
        // loading and the first frames log.
        engine::LogCapture log;
        ASSERT_TRUE(c.rt.scenes().loadNow("Level1"));
        // Three frames are run so that a message repeated per frame would be counted more than
        // once and fail the test.
        for (int i = 0; i < 3; ++i) c.rt.runFrame(1.0 / 60.0);
        int matching = 0;
        // Only lines at Error level count, so the same text logged as a warning would not do.
        for (const auto& l : log.lines())
            if (l.level == engine::LogLevel::Error && l.text.find(k.expected) != std::string::npos)
                ++matching;
        EXPECT_EQ(matching, 1);
    }
}
