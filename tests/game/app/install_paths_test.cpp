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

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;  // -1 when it did not exit normally
    std::string output;
};

struct EnvChange {
    std::string name;
    std::optional<std::string> value;  // nullopt: unset
};

// Runs `binary` in `dir` with the environment changed as given; stdout and stderr together.
Outcome runIn(const fs::path& dir, const std::string& binary, std::vector<std::string> args,
              const std::vector<EnvChange>& env = {}) {
    const fs::path log = dir / "run.log";
    std::vector<char*> argv;
    std::string bin = binary;
    argv.push_back(bin.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::FILE* out = std::fopen(log.c_str(), "w")) {
            dup2(fileno(out), STDOUT_FILENO);
            dup2(fileno(out), STDERR_FILENO);
        }
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("RESOLUTE_CONTENT");
        for (const auto& e : env) {
            if (e.value)
                setenv(e.name.c_str(), e.value->c_str(), 1);
            else
                unsetenv(e.name.c_str());
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    Outcome run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    std::ifstream in(log);
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

class Scratch : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("resolute-paths-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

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
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    setenv("RESOLUTE_CONTENT", "/from/the/variable", 1);
    std::string error;
    EXPECT_EQ(app::resolveContentRoot("/given", error), "/given");
    EXPECT_EQ(app::resolveContentRoot("", error), "/from/the/variable");
    if (saved)
        setenv("RESOLUTE_CONTENT", saved->c_str(), 1);
    else
        unsetenv("RESOLUTE_CONTENT");
}

TEST_F(Scratch, TheBuiltGameFindsItsContentFromAnotherFolder) {
    const Outcome run =
        runIn(dir, RESOLUTE_BINARY,
              {"--headless", "--frames", "3", "--save-dir", (dir / "save").string()});
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(Scratch, AGameWithoutContentSaysWhereItLooked) {
    fs::create_directories(dir / "bin");
    const fs::path copy = dir / "bin" / "resolute";
    fs::copy_file(RESOLUTE_BINARY, copy);
    const Outcome run = runIn(
        dir, copy.string(), {"--headless", "--frames", "3", "--save-dir", (dir / "save").string()});
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("no content found"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find((dir / "share" / "resolute").string()), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find((dir / "bin" / "content").string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--content"), std::string::npos) << run.output;
}

TEST_F(Scratch, SavesGoToThePlayersDataFolder) {
    const Outcome run = runIn(dir, RESOLUTE_BINARY, {"--headless", "--frames", "3"},
                              {{"XDG_DATA_HOME", (dir / "data").string()}, {"HOME", dir.string()}});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_directory(dir / "data" / "Resolute" / "Resolute")) << run.output;
    EXPECT_EQ(count(run.output, "cannot make the save folder"), 0) << run.output;
}

TEST_F(Scratch, ADataFolderThatCannotBeMadeIsSaidOnce) {
    // A plain file where the data folder should be: nothing can be made under it.
    { std::ofstream(dir / "blocked") << "not a folder"; }
    const Outcome run = runIn(dir, RESOLUTE_BINARY, {"--headless", "--frames", "30"},
                              {{"XDG_DATA_HOME", (dir / "blocked" / "data").string()},
                               {"HOME", (dir / "blocked").string()},
                               {"TMPDIR", dir.string()}});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(count(run.output, "cannot make the save folder"), 1) << run.output;
    EXPECT_NE(run.output.find("not carried to the next run"), std::string::npos) << run.output;
    // The run's progress went to a private temporary folder, not to a shared fixed one.
    int temporary = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("resolute-save-", 0) == 0) {
            ++temporary;
            EXPECT_EQ(fs::status(entry).permissions() & fs::perms::others_all, fs::perms::none);
        }
    EXPECT_EQ(temporary, 1);
}

TEST_F(Scratch, VersionIsPrinted) {
    const Outcome run = runIn(dir, RESOLUTE_BINARY, {"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::regex_match(run.output, std::regex("resolute [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << run.output;
}

}  // namespace
