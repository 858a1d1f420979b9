// Saved progress survives the game being killed at any moment. The real executable plays a
// small game that saves after every level (see tests/fixtures/reliability/progress) and is
// killed with SIGKILL at seeded random moments; after every kill the preference file must read
// back cleanly with either the value it held before or one the run wrote, and no file may ever
// be set aside as damaged.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "support/run_game.h"
#include "support/test_runtime.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLevels = 30;
// Six frames a level and a tail at the last one.
constexpr int kFrames = kLevels * 6 + 30;
constexpr const char* kKey = "CurrentLevel";

// Copies the fixture and writes its levels: LevelK's exit leads to level K+1, so entering
// LevelK saves CurrentLevel = K.
void writeGame(const testing_support::TempDir& dir) {
    fs::copy(fs::path(RESOLUTE_FIXTURES) / "reliability" / "progress", dir.path() / "content",
             fs::copy_options::recursive);
    std::string list;
    for (int k = 1; k <= kLevels; ++k) {
        const std::string name = "Level" + std::to_string(k);
        list += (k > 1 ? ", \"" : "\"") + name + "\"";
        std::string objects =
            R"({"name": "Progress", "components": [{"type": "Exit", "sceneName": ")" +
            std::to_string(k + 1) + R"("}]})";
        if (k == 1)
            objects += R"(, {"name": "Capturer", "components": [{"type": "ScreenCapturer"},
                {"type": "SpriteRenderer"},
                {"type": "Animator", "controller": "animation/advance.controller.json"}]})";
        dir.write("content/scenes/" + name + ".json",
                  R"({"format": 1, "name": ")" + name + R"(", "objects": [)" + objects + "]}");
    }
    dir.write("content/build.json", R"({"format": 1, "scenes": [)" + list + "]}");
}

// Starts the game headless on the content and save folders; its output goes nowhere.
pid_t startGame(const fs::path& content, const fs::path& save) {
    return testing_support::startGame(
        {"--headless", "--content", content.string(), "--save-dir", save.string(), "--frames",
         std::to_string(kFrames), "--width", "64", "--height", "64"},
        {});
}

// What a fresh store finds in the save folder; problems it reports land in `reports`.
int storedLevel(const fs::path& save, std::vector<std::string>& reports) {
    engine::PreferenceStore store(save, [&](const std::string& m) { reports.push_back(m); });
    return store.getInt(kKey, 0);
}

std::vector<fs::path> damagedFiles(const fs::path& save) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(save, ec))
        if (e.path().filename().string().starts_with(
                std::string(engine::PreferenceStore::kFileName) + ".damaged"))
            out.push_back(e.path());
    return out;
}

TEST(ProgressKill, EveryKillLeavesTheOldOrTheNewProgress) {
    testing_support::TempDir dir;
    writeGame(dir);
    const fs::path content = dir.path() / "content";
    const fs::path save = dir.path() / "save";

    // A whole run walks every level and saves each: the game really writes what is checked.
    const auto start = Clock::now();
    pid_t pid = startGame(content, save);
    ASSERT_GT(pid, 0) << "cannot start " << RESOLUTE_BINARY;
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const auto runTime = Clock::now() - start;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::vector<std::string> reports;
    ASSERT_EQ(storedLevel(save, reports), kLevels);
    ASSERT_TRUE(reports.empty()) << reports.front();
    fs::remove_all(save);

    std::mt19937 random(20261223);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count();
    std::uniform_int_distribution<long> moment(0, span);
    int old = 0;
    std::set<int> seen;
    for (int kill = 0; kill < 100; ++kill) {
        pid = startGame(content, save);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);

        const int now = storedLevel(save, reports);
        ASSERT_TRUE(reports.empty()) << "after kill " << kill << ": " << reports.front();
        ASSERT_TRUE(damagedFiles(save).empty())
            << "after kill " << kill << ": " << damagedFiles(save).front();
        // Every run starts at Level1 and saves 1, 2, ... in turn.
        ASSERT_TRUE(now == old || (now >= 1 && now <= kLevels))
            << "after kill " << kill << ": CurrentLevel " << now << ", before " << old;
        seen.insert(now);
        old = now;
    }
    // The kills fell while the game was saving, not only before or after it.
    EXPECT_GE(seen.size(), 3u);
}

}  // namespace
