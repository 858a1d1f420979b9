// The solution checker on the shipped levels with doctored replays: a copy of the content
// whose replays folder holds one changed file, so each fault is the only thing that differs.
#include "app/solution_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "support/test_runtime.h"

namespace app {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(RESOLUTE_SOURCE_DIR) / "content";

std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shipped content under `root`, its replays replaced where `doctor` says: it gets each
// replay's name and text and returns the text to keep ("" removes the file).
void contentWith(const fs::path& root,
                 const std::function<std::string(const std::string&, std::string)>& doctor) {
    for (const auto& entry : fs::directory_iterator(kContent))
        if (entry.path().filename() != "replays")
            fs::copy(entry.path(), root / entry.path().filename(), fs::copy_options::recursive);
    fs::create_directories(root / "replays");
    for (const auto& entry : fs::directory_iterator(kContent / "replays")) {
        const std::string name = entry.path().filename().string();
        const std::string text = doctor(name, readFile(entry.path()));
        if (!text.empty()) std::ofstream(root / "replays" / name) << text;
    }
}

struct Fault {
    const char* what;
    const char* level;
    const char* replay;  // the file that is doctored
    std::function<std::string(std::string)> change;
    const char* reported;  // a fragment of the report's finding
};

std::string withoutRatioChanges(std::string text) {
    return std::regex_replace(text, std::regex("\\n\\d+ scale(up|down)(?=\\n)"), "");
}

TEST(SolutionCheck, ReportsEachFaultOfALevelsReplays) {
    const Fault faults[] = {
        {"a press that changes nothing", "Level1", "level1.replay",
         [](std::string t) {
             return std::regex_replace(t, std::regex("\\n0 move"), "\n0 scaleup\n0 move");
         },
         "(frame 0, scaleup, no change): not needed: without it the solution still reaches Level2"},
        {"a third level solved without a ratio change", "Level3", "level3.replay",
         withoutRatioChanges, "the solution makes no ratio change"},
        {"a solution that no longer reaches the exit", "Level2", "level2.replay",
         [](std::string t) { return std::regex_replace(t, std::regex("\\n\\d+ move 1 0"), ""); },
         "replays/level2.replay: never reaches the exit"},
        {"a missing collectible replay", "Level2", "level2_collect.replay",
         [](std::string) { return std::string(); }, "level2_collect.replay"},
        {"a broken replay line", "Level1", "level1.replay",
         [](std::string t) { return t + "12 fly away\n"; }, "level1.replay:"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        testing_support::TempDir dir;
        contentWith(dir.path(), [&](const std::string& name, std::string text) {
            return name == fault.replay ? fault.change(std::move(text)) : text;
        });
        Options o;
        o.content = dir.path().string();
        o.checkSolution = fault.level;
        std::ostringstream report;
        EXPECT_GT(runSolutionCheck(o, report), 0) << report.str();
        EXPECT_NE(report.str().find(fault.reported), std::string::npos) << report.str();
    }
}

TEST(SolutionCheck, AShippedLevelPassesAndNamesWhatEachChangeDoes) {
    // The same copy unchanged: the doctored cases above fail for their fault alone.
    testing_support::TempDir dir;
    contentWith(dir.path(), [](const std::string&, std::string text) { return text; });
    Options o;
    o.content = dir.path().string();
    o.checkSolution = "Level3";
    std::ostringstream report;
    EXPECT_EQ(runSolutionCheck(o, report), 0) << report.str();
    EXPECT_NE(report.str().find(": needed: without it"), std::string::npos) << report.str();
    EXPECT_NE(report.str().find("takes the collectible"), std::string::npos) << report.str();
}

TEST(SolutionCheck, ALevelWithAPickupIsPlayedFromASaveWithoutItsRatio) {
    // Level21 opens 1x: whoever reaches it has every other ratio, but not that one.
    Options o;
    o.content = kContent.string();
    o.checkSolution = "Level21";
    std::ostringstream report;
    EXPECT_EQ(runSolutionCheck(o, report), 0) << report.str();
    EXPECT_NE(report.str().find("from a save with 16x, 8x, 4x, 2x open"), std::string::npos)
        << report.str();
}

TEST(SolutionCheck, ALevelOutsideTheBuildListIsOneClearProblem) {
    Options o;
    o.content = kContent.string();
    o.checkSolution = "Level999";
    std::ostringstream report;
    EXPECT_EQ(runSolutionCheck(o, report), 1);
    EXPECT_NE(report.str().find("Level999: not a level of the build list"), std::string::npos);
}

}  // namespace
}  // namespace app
