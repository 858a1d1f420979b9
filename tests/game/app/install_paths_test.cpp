// Where the game looks for its content and keeps its saves, checked on the real executable:
// started from another folder, copied away from any content, with a data folder that cannot
// be made.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/content_root.h"
#include "support/run_game.h"

namespace {

namespace fs = std::filesystem;

using testing_support::EnvChange;
using testing_support::GameRun;

// Runs `binary` in `dir`, away from any content folder named by the environment, with the
// environment changed as given; stdout and stderr together.
GameRun runIn(const fs::path& dir, const std::string& binary, std::vector<std::string> args,
              const std::vector<EnvChange>& env = {}) {
    testing_support::GameLaunch launch;
    launch.binary = binary;
    launch.workingDir = dir;
    launch.output = dir / "run.log";
    // No value stands for a variable to be taken away. If the test runner's own RESOLUTE_CONTENT
    // came through, it would choose the content folder and the searches tested below would not
    // take place.
    launch.env.push_back({"RESOLUTE_CONTENT", std::nullopt});
    launch.env.insert(launch.env.end(), env.begin(), env.end());
    return testing_support::runGame(args, launch);
}

// Gives each test an empty folder of its own. The test name keeps the tests of one process apart,
// and the process id does the same for test programs running side by side.
class Scratch : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("resolute-paths-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        // A run that was killed never reached TearDown, and process ids come round again, so the
        // folder may still hold old files.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(ContentRoot, CandidatesBesideTheExecutable) {
    struct Case {
        fs::path exeDir;
        std::vector<fs::path> expected;
    };
    // The share folder next to the executable's folder comes before the content folder inside it,
    // and a trailing slash makes no difference. An unknown executable folder, given as an empty
    // path, yields no candidates.
    const std::vector<Case> cases = {
        {"/usr/bin", {"/usr/share/resolute", "/usr/bin/content"}},
        {"/opt/resolute-1.0.0/bin/",
         {"/opt/resolute-1.0.0/share/resolute", "/opt/resolute-1.0.0/bin/content"}},
        {"/home/me/resolute/build/",
         {"/home/me/resolute/share/resolute", "/home/me/resolute/build/content"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(app::contentCandidates(c.exeDir), c.expected) << c.exeDir;
}

TEST(ContentRoot, TheOptionWinsOverTheVariable) {
    const char* before = std::getenv("RESOLUTE_CONTENT");
    // Copied before setenv, which may invalidate the pointer from getenv. The optional keeps a
    // variable that was not set apart from one set to an empty text.
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    setenv("RESOLUTE_CONTENT", "/from/the/variable", 1);
    std::string error;
    // EXPECT and not ASSERT: a failure must still reach the lines that put the variable back for
    // the other tests in this process.
    EXPECT_EQ(app::resolveContentRoot("/given", error), "/given");
    EXPECT_EQ(app::resolveContentRoot("", error), "/from/the/variable");
    if (saved)
        setenv("RESOLUTE_CONTENT", saved->c_str(), 1);
    else
        unsetenv("RESOLUTE_CONTENT");
}

TEST_F(Scratch, TheBuiltGameFindsItsContentFromAnotherFolder) {
    // No option, variable or working folder points at the content here, so a zero status means
    // that the game found it by itself.
    const GameRun run =
        runIn(dir, RESOLUTE_BINARY,
              {"--headless", "--frames", "3", "--save-dir", (dir / "save").string()});
    EXPECT_EQ(run.status, 0) << run.log;
}

TEST_F(Scratch, AGameWithoutContentSaysWhereItLooked) {
    fs::create_directories(dir / "bin");
    // From bin, the two candidates are share/resolute and bin/content under the scratch folder.
    // Neither is created, and the message has to name both.
    const fs::path copy = dir / "bin" / "resolute";
    fs::copy_file(RESOLUTE_BINARY, copy);
    const GameRun run = runIn(
        dir, copy.string(), {"--headless", "--frames", "3", "--save-dir", (dir / "save").string()});
    EXPECT_EQ(run.status, 2) << run.log;
    EXPECT_NE(run.log.find("no content found"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find((dir / "share" / "resolute").string()), std::string::npos) << run.log;
    EXPECT_NE(run.log.find((dir / "bin" / "content").string()), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("--content"), std::string::npos) << run.log;
}

TEST_F(Scratch, SavesGoToThePlayersDataFolder) {
    // HOME is moved as well as XDG_DATA_HOME, which keeps the run away from the real player's
    // folders.
    const GameRun run = runIn(dir, RESOLUTE_BINARY, {"--headless", "--frames", "3"},
                              {{"XDG_DATA_HOME", (dir / "data").string()}, {"HOME", dir.string()}});
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(fs::is_directory(dir / "data" / "Resolute" / "Resolute")) << run.log;
    EXPECT_EQ(count(run.log, "cannot make the save folder"), 0) << run.log;
}

TEST_F(Scratch, ADataFolderThatCannotBeMadeIsSaidOnce) {
    // A plain file where the data folder should be: nothing can be made under it.
    { std::ofstream(dir / "blocked") << "not a folder"; }
    // HOME is the plain file itself, so a folder below it cannot be made either. TMPDIR points at
    // the scratch folder, where the loop below can find the temporary save folder and TearDown
    // removes it.
    const GameRun run = runIn(dir, RESOLUTE_BINARY, {"--headless", "--frames", "30"},
                              {{"XDG_DATA_HOME", (dir / "blocked" / "data").string()},
                               {"HOME", (dir / "blocked").string()},
                               {"TMPDIR", dir.string()}});
    EXPECT_EQ(run.status, 0) << run.log;
    // The run lasts 30 frames, so a message repeated on each frame would show up here.
    EXPECT_EQ(count(run.log, "cannot make the save folder"), 1) << run.log;
    EXPECT_NE(run.log.find("not carried to the next run"), std::string::npos) << run.log;
    // The run's progress went to a private temporary folder, not to a shared fixed one.
    int temporary = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("resolute-save-", 0) == 0) {
            ++temporary;
            // The mask keeps the read, write and execute bits of other users: mode 0700 leaves
            // nothing, while 0755 would leave 05.
            EXPECT_EQ(fs::status(entry).permissions() & fs::perms::others_all, fs::perms::none);
        }
    EXPECT_EQ(temporary, 1);
}

TEST_F(Scratch, VersionIsPrinted) {
    const GameRun run = runIn(dir, RESOLUTE_BINARY, {"--version"});
    EXPECT_EQ(run.status, 0);
    // regex_match has to cover the whole text, and the log holds both streams, so one extra line
    // on either of them fails the test.
    EXPECT_TRUE(std::regex_match(run.log, std::regex("resolute [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << run.log;
}

}  // namespace
