/*
 * Runs PreferenceStore against real files in a temporary folder and checks what reaches the disk,
 * what a later store reads back, and what is reported. Most tests follow one path: open a store,
 * set values, save or flush, then open another store on the same folder, so that the values can
 * only have come from the file. Other tests plant a damaged, unreadable or stale file before
 * opening and check whether it is set aside, left alone or ignored. The last group forks child
 * processes, since a kill in mid-write and a second running copy cannot be shown within one
 * process. Reports from stores made by open() gather in one list per test, so its size also proves
 * that later opens stayed silent.
 */
#include "engine/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_runtime.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so that carriage returns and NUL bytes come back unchanged. A file that
// cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file with exactly these bytes. It neither creates the parent folder nor
// reports a failed open, so the folder must already exist.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The stores made by open() report through a callback that captures the fixture, so they must not
// outlive it. Nothing empties `reports` between opens: a test that expects one report still
// expects a size of 1 after reopening.
class PreferenceStoreTest : public ::testing::Test {
  protected:
    // A store on `dir` whose reports land in `reports`.
    PreferenceStore open() {
        return PreferenceStore(dir, [this](const std::string& m) { reports.push_back(m); });
    }
    fs::path file() const { return dir / PreferenceStore::kFileName; }
    // The name a damaged file is expected to get when set aside, counting from 1: damaged(2) is
    // "prefs.txt.damaged-2" beside the original.
    fs::path damaged(int n) const { return dir / ("prefs.txt.damaged-" + std::to_string(n)); }

    testing_support::TempDir temp;
    // Initialised from `temp`, so it must stay declared after it. Tests may point it at a
    // subfolder before they call open().
    fs::path dir = temp.path();
    std::vector<std::string> reports;
};

TEST_F(PreferenceStoreTest, ValuesSurviveARestart) {
    dir /= "nested/save";  // the store makes its folder
    {
        // The block ends this store before the next one opens, so nothing can be handed over in
        // memory.
        PreferenceStore store = open();
        EXPECT_FALSE(store.hasKey("coins"));
        EXPECT_EQ(store.getInt("coins", 7), 7);
        store.setInt("level", 3);
        store.setInt("coins", -12);
        store.setInt("min", INT_MIN);
        store.setInt("max", INT_MAX);
        // A second set of the same key replaces the first: the file must hold one "level" line,
        // with 4 and not 3.
        store.setInt("level", 4);
        store.save();
    }
    PreferenceStore restarted = open();
    EXPECT_EQ(restarted.getInt("level", 0), 4);
    EXPECT_EQ(restarted.getInt("coins", 0), -12);
    EXPECT_EQ(restarted.getInt("min", 0), INT_MIN);
    EXPECT_EQ(restarted.getInt("max", 0), INT_MAX);
    EXPECT_TRUE(restarted.hasKey("max"));
    EXPECT_FALSE(restarted.hasKey("lives"));
    EXPECT_TRUE(reports.empty());

    // The documented layout: header, sorted key lines, checksum.
    std::istringstream lines(readFile(file()));
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    // Four keys plus the header and the checksum make 6 lines. The keys were set in the order
    // level, coins, min, max, so the sorted order below comes from the store and not from the
    // calls.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], "resolute-prefs 1");
    EXPECT_EQ(got[1], "coins=-12");
    EXPECT_EQ(got[2], "level=4");
    EXPECT_EQ(got[3], "max=2147483647");
    EXPECT_EQ(got[4], "min=-2147483648");
    EXPECT_TRUE(got[5].starts_with("checksum fnv1a-32 ")) << got[5];
}

TEST_F(PreferenceStoreTest, FlushWritesOnlyAfterAChange) {
    PreferenceStore store = open();
    store.flushIfDirty();
    EXPECT_FALSE(fs::exists(file())) << "nothing changed, nothing written";

    store.setInt("volume", 5);
    EXPECT_TRUE(store.isDirty());
    store.flushIfDirty();
    EXPECT_FALSE(store.isDirty());
    ASSERT_TRUE(fs::exists(file()));
    // A second store opened while the first is still alive in the same process; it reads the file
    // and makes no complaint.
    EXPECT_EQ(open().getInt("volume", 0), 5);

    // Remove the file behind the store's back: only a real change may bring it back.
    fs::remove(file());
    // Nothing is pending here, and setting 5 over 5 is no change, so neither flush may write.
    // Going to 6 is a change, and that flush brings the file back.
    store.flushIfDirty();
    store.setInt("volume", 5);
    store.flushIfDirty();
    EXPECT_FALSE(fs::exists(file()));
    store.setInt("volume", 6);
    store.flushIfDirty();
    EXPECT_EQ(open().getInt("volume", 0), 6);

    // Deleting counts as a change too: without it the flush would skip the write and the next
    // store would still find "volume" in the old file.
    store.deleteAll();
    EXPECT_FALSE(store.hasKey("volume"));
    store.flushIfDirty();
    EXPECT_FALSE(open().hasKey("volume"));
    EXPECT_TRUE(reports.empty());
}

// The repeated set of "a" to 1 must be heard as well, although an equal value does not make the
// store dirty. Observers are told of calls, not of changes.
TEST_F(PreferenceStoreTest, ObserverHearsEverySet) {
    PreferenceStore store = open();
    std::vector<std::pair<std::string, int>> heard;
    store.setObserver([&](const std::string& key, int value) { heard.emplace_back(key, value); });
    store.setInt("a", 1);
    store.setInt("a", 1);
    store.setInt("b", 2);
    std::vector<std::pair<std::string, int>> expected{{"a", 1}, {"a", 1}, {"b", 2}};
    EXPECT_EQ(heard, expected);
}

TEST_F(PreferenceStoreTest, OddKeysRoundTrip) {
    using namespace std::string_literals;
    // Keys that would break a plain key=value line: separators, line ends, the escape sign itself,
    // bytes that are not UTF-8, and copies of the header and checksum lines. "%41" must come back
    // as those three characters and not as "A". The key with a NUL needs the `s` suffix, since a
    // plain literal would end at the NUL.
    const std::vector<std::string> keys{
        "",
        "=",
        "a=b=c",
        "100%",
        "%41",
        "line\nbreak",
        "cr\r",
        "tab\tkey",
        "中文键",
        "emoji \xF0\x9F\x98\x80",
        "\xFF\xFE not utf-8",
        "\xED\xA0\x80 surrogate",
        "nul\0inside"s,
        "resolute-prefs 1",
        "checksum fnv1a-32 00000000",
    };
    {
        PreferenceStore store = open();
        // Each key gets its own index as the value, so two keys that collapsed into one would show
        // up as a wrong number.
        for (std::size_t i = 0; i < keys.size(); ++i) store.setInt(keys[i], static_cast<int>(i));
        store.save();
    }
    PreferenceStore restarted = open();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(restarted.hasKey(keys[i])) << i;
        EXPECT_EQ(restarted.getInt(keys[i], -1), static_cast<int>(i)) << i;
    }
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(reports.empty()) << reports.front();

    // One line per key plus header and checksum: no key spilled onto a line of its own.
    std::string text = readFile(file());
    // 15 keys give 17 line ends. An unescaped line break inside a key would add one more.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(keys.size() + 2));
    EXPECT_NE(text.find("中文键=8\n"), std::string::npos) << "UTF-8 stays readable";
}

// One broken file and the report it must cause. `contents` is a std::string with its own length,
// so it can hold NUL bytes; `what` is only a fragment of the expected message.
struct DamagedCase {
    const char* name;
    std::string contents;
    int line;  // the line the report must name
    const char* what;
};
// Found by the test framework when it prints a parameter; without it the struct would be shown as
// raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFileTest : public PreferenceStoreTest,
                        public ::testing::WithParamInterface<DamagedCase> {};

// Follows one damaged file through two opens. The first moves it aside and reports it, then the
// store works as a new one and writes a fresh file; the second reads that file, and the copy set
// aside is still unchanged.
TEST_P(DamagedFileTest, IsKeptAsideReportedOnceAndStartsEmpty) {
    const DamagedCase& c = GetParam();
    writeFile(file(), c.contents);
    {
        PreferenceStore store = open();
        ASSERT_EQ(reports.size(), 1u);
        const std::string& report = reports.front();
        std::string place = file().string() + ":" + std::to_string(c.line) + ": ";
        EXPECT_NE(report.find(place), std::string::npos) << report;
        EXPECT_NE(report.find(c.what), std::string::npos) << report;
        EXPECT_NE(report.find(damaged(1).string()), std::string::npos) << report;
        EXPECT_FALSE(store.hasKey("coins"));
        EXPECT_FALSE(fs::exists(file()));
        EXPECT_EQ(readFile(damaged(1)), c.contents) << "the damaged file is kept byte for byte";

        store.setInt("coins", 9);
        store.flushIfDirty();
    }
    PreferenceStore restarted = open();
    EXPECT_EQ(restarted.getInt("coins", 0), 9);
    EXPECT_EQ(reports.size(), 1u) << "the fresh file loads without complaint";
    EXPECT_EQ(readFile(damaged(1)), c.contents);
}

// A store written for real, then damaged in a few ways.
std::string realFile() {
    // Called while the parameters are built, outside any fixture, so it needs a folder of its own.
    testing_support::TempDir dir;
    {
        PreferenceStore store(dir.path());
        store.setInt("coins", 5);
        store.setInt("level", 2);
        store.setInt("a rather long key so that the cut falls inside a line", 1);
        store.save();
    }
    return readFile(dir.path() / PreferenceStore::kFileName);
}

std::string withChangedValue() {
    std::string text = realFile();
    text.replace(text.find("coins=5"), 7, "coins=6");
    return text;
}

// Garbage passes its length of 11 because the first byte is a NUL, where a plain literal would
// end. The cases with a checksum of zeros expect the fault of an earlier line to be named, so a
// bad header or key line must be reported ahead of any checksum mismatch.
INSTANTIATE_TEST_SUITE_P(
    Variants, DamagedFileTest,
    ::testing::Values(
        DamagedCase{"Garbage", std::string("\x00\xFF\x13garbage\n", 11), 1, "header"},
        DamagedCase{"Empty", "", 1, "empty"},
        DamagedCase{"HeaderOnly", "resolute-prefs 1\n", 1, "cut short"},
        DamagedCase{"Truncated", realFile().substr(0, 40), 2, "cut short"},
        DamagedCase{"BadChecksum", withChangedValue(), 5, "checksum does not match"},
        DamagedCase{"NewerVersion", "resolute-prefs 2\nchecksum fnv1a-32 00000000\n", 1,
                    "unsupported format version"},
        DamagedCase{"BadNumber",
                    "resolute-prefs 1\ncoins=5\nlevel=2x\nchecksum fnv1a-32 00000000\n", 3,
                    "\"2x\" is not a whole number"},
        DamagedCase{"NumberOutOfRange",
                    "resolute-prefs 1\ncoins=99999999999\nchecksum fnv1a-32 00000000\n", 2,
                    "not a whole number"},
        DamagedCase{"MissingValue", "resolute-prefs 1\ncoins=\nchecksum fnv1a-32 00000000\n", 2,
                    "not a whole number"},
        DamagedCase{"NoEquals", "resolute-prefs 1\ncoins\nchecksum fnv1a-32 00000000\n", 2,
                    "expected key=value"},
        DamagedCase{"BadEscape", "resolute-prefs 1\nco%4=1\nchecksum fnv1a-32 00000000\n", 2,
                    "escape"},
        DamagedCase{"DuplicateKey",
                    "resolute-prefs 1\ncoins=1\ncoins=2\nchecksum fnv1a-32 00000000\n", 3,
                    "twice"}),
    [](const auto& info) { return std::string(info.param.name); });

// Number 1 is already taken, so the new damage must go to the next free number instead of
// replacing the older copy.
TEST_F(PreferenceStoreTest, SecondDamagedFileDoesNotReplaceTheFirst) {
    writeFile(damaged(1), "older damage");
    writeFile(file(), "newer damage");
    PreferenceStore store = open();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports.front().find(damaged(2).string()), std::string::npos) << reports.front();
    EXPECT_EQ(readFile(damaged(1)), "older damage");
    EXPECT_EQ(readFile(damaged(2)), "newer damage");
}

TEST_F(PreferenceStoreTest, UnreadableFileIsLeftAsItIsAndNeverOverwritten) {
    fs::create_directory(file());  // a folder where the file should be cannot be read
    // The file inside shows later whether the store removed or replaced the folder.
    writeFile(file() / "inside", "kept");
    PreferenceStore store = open();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports.front().find("cannot be read"), std::string::npos) << reports.front();
    EXPECT_NE(reports.front().find("no progress is saved"), std::string::npos) << reports.front();
    EXPECT_FALSE(fs::exists(damaged(1))) << "an unreadable file is not damaged";
    EXPECT_TRUE(store.readOnly());
    EXPECT_NE(store.playerNotice().find("cannot be read"), std::string::npos);
    store.setInt("coins", 1);
    store.save();
    EXPECT_EQ(readFile(file() / "inside"), "kept");
    EXPECT_EQ(reports.size(), 1u) << "the refused writes are not reported again";
}

TEST_F(PreferenceStoreTest, StaleTemporaryFileIsIgnored) {
    {
        PreferenceStore store = open();
        store.setInt("coins", 3);
        store.save();
    }
    fs::path tmp = file();
    // Appends to the file name itself, giving "prefs.txt.tmp"; the / operator would make a path
    // below the file instead.
    tmp += ".tmp";
    writeFile(tmp, "resolute-prefs 1\ncoins=99\n");  // a write cut off before its rename
    PreferenceStore store = open();
    EXPECT_EQ(store.getInt("coins", 0), 3);
    EXPECT_TRUE(reports.empty());
    store.setInt("coins", 4);
    store.save();
    EXPECT_EQ(open().getInt("coins", 0), 4);
    // The save must get past the stale file and leave none behind under that name.
    EXPECT_FALSE(fs::exists(tmp));
}

TEST_F(PreferenceStoreTest, FailedWriteIsReportedOnceAndRetriedOnTheNextChange) {
    // Opened before the folder is put in the way. Opened after it, the store would find an
    // unreadable file, become read-only and never attempt the write.
    PreferenceStore store = open();
    const fs::path blocker = file();
    fs::create_directory(blocker);  // the new file cannot be renamed over a folder
    writeFile(blocker / "inside", "");
    store.setInt("coins", 1);
    store.flushIfDirty();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports.front().find("cannot save"), std::string::npos) << reports.front();
    // A failed write must leave the store dirty, or the value would be taken as saved and lost.
    EXPECT_TRUE(store.isDirty());
    store.setInt("coins", 2);
    store.flushIfDirty();
    EXPECT_EQ(reports.size(), 1u) << "a failing disk is reported once";

    fs::remove_all(blocker);
    // The obstacle is gone, but nothing was set since the last failed attempt, so the flush stays
    // idle. An explicit save() does not wait for a change and writes the 2 that is still pending.
    store.flushIfDirty();
    EXPECT_FALSE(fs::exists(file())) << "no retry every frame without a change";
    store.save();
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(open().getInt("coins", 0), 2);
    EXPECT_EQ(reports.size(), 1u);
}

// A child process saves in a loop and is killed at random moments; whatever moment the kill
// lands on, the file must read back as one complete write.
TEST_F(PreferenceStoreTest, KilledWriterLeavesOldOrNewFile) {
    constexpr int kKeys = 200;  // several kilobytes, so a torn write would show
    constexpr int kIterations = 20;
    // A fixed seed repeats the same delays in every run, although the moment each kill lands still
    // depends on the machine.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicros(0, 4000);
    // The last value seen on disk, with -1 for none yet. It must never go down from one iteration
    // to the next.
    int previous = -1;
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore store(dir);
            // Carries on from the saved value, so numbers keep rising across children. With no
            // file it starts from -1, and the first save holds 0.
            int value = store.getInt("key0", -1);
            for (int round = 0; round < 1000000; ++round) {
                ++value;
                // All keys get the same number in each round, so a file mixed from two writes
                // would show two different values.
                for (int k = 0; k < kKeys; ++k) store.setInt("key" + std::to_string(k), value);
                store.save();
            }
            // Leaves without running the cleanup of the fixture and test framework that the child
            // inherited from the parent.
            _exit(0);
        }
        // Until a first write has landed, wait longer each time: a loaded machine may take
        // a while to start the child at all.
        const int settle = previous < 0 ? 20000 * (iteration + 1) : 0;
        // Before the first write is seen, iteration 0 waits 20 to 24 ms and iteration 4 waits 100
        // to 104 ms. After that the wait is 0 to 4 ms.
        usleep(static_cast<useconds_t>(delayMicros(random) + settle));
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the store opens, otherwise the parent would count as a
        // second copy and the check for no reports would fail.
        ASSERT_EQ(waitpid(child, &status, 0), child);

        PreferenceStore store = open();
        ASSERT_TRUE(reports.empty()) << "iteration " << iteration << ": " << reports.front();
        if (!store.hasKey("key0")) {
            // Killed before its first write finished: nothing at all, never a part.
            for (int k = 0; k < kKeys; ++k)
                ASSERT_FALSE(store.hasKey("key" + std::to_string(k))) << "iteration " << iteration;
            ASSERT_EQ(previous, -1) << "iteration " << iteration << ": a saved store went missing";
            continue;
        }
        int value = store.getInt("key0", -1);
        // Equal is allowed: the kill may land before this child finished a write of its own.
        EXPECT_GE(value, previous) << "iteration " << iteration;
        for (int k = 0; k < kKeys; ++k)
            ASSERT_EQ(store.getInt("key" + std::to_string(k), -2), value)
                << "iteration " << iteration << " key " << k;
        previous = value;
    }
    // The first save holds 0, so a value above 0 needs at least two completed writes.
    EXPECT_GT(previous, 0) << "the child should have completed some writes";
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos);
}

// Every way the file can be wrong, and what the player is told once: a damaged file is set
// aside and the game starts afresh; a file out of reach is left alone and never overwritten.
TEST_F(PreferenceStoreTest, EachFileProblemLeavesOneNoticeForThePlayer) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* notice;  // in playerNotice()
        bool setAside;
        bool writes;
    };
    const std::vector<Case> cases = {
        {"no file yet", [](const fs::path&) {}, "", false, true},
        {"bad text", [](const fs::path& f) { writeFile(f, "garbage"); }, "set aside", true, true},
        {"larger than a save file can be",
         [](const fs::path& f) { writeFile(f, std::string(2 << 20, 'x')); }, "set aside", true,
         true},
        {"a folder in its place",
         [](const fs::path& f) {
             fs::create_directory(f);
             writeFile(f / "inside", "kept");
         },
         "cannot be read", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also clears the folder or the set-aside file left by the case before, so damaged(1) is
        // the first free name again.
        fs::remove_all(dir);
        fs::create_directories(dir);
        reports.clear();
        c.make(file());
        PreferenceStore store = open();
        EXPECT_EQ(reports.size(), std::string(c.notice).empty() ? 0u : 1u);
        if (std::string(c.notice).empty())
            EXPECT_EQ(store.playerNotice(), "");
        else
            EXPECT_NE(store.playerNotice().find(c.notice), std::string::npos)
                << store.playerNotice();
        EXPECT_EQ(fs::exists(damaged(1)), c.setAside);
        EXPECT_EQ(store.readOnly(), !c.writes);
        store.setInt("coins", 5);
        store.save();
        // The file type is tested first, so for the folder case no further store is opened and the
        // result is simply false, as `writes` expects.
        EXPECT_EQ(fs::is_regular_file(file()) && PreferenceStore(dir).getInt("coins", 0) == 5,
                  c.writes);
    }
}

// A second copy of the game on the same save folder: it sees the progress, says once that it
// saves none, and writes nothing while the first copy runs.
TEST_F(PreferenceStoreTest, ASecondCopyOnTheFolderReadsButNeverWrites) {
    {
        PreferenceStore first = open();
        first.setInt("coins", 3);
        first.save();
    }
    // One pipe for each direction: the child announces that its store is open, and the parent
    // later tells it to leave.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The first copy has to be another process: two stores within one process, as in the flush
    // test, do not count as copies of each other.
    if (child == 0) {
        // The first copy: holds the folder until told to go.
        PreferenceStore store(dir);
        char c = store.readOnly() ? 'r' : 'w';
        (void)!write(toParent[1], &c, 1);
        (void)!read(toChild[0], &c, 1);
        // The store's destructor does not run here, so the hold on the folder must end with the
        // process itself.
        _exit(0);
    }
    char held = 0;
    // Blocks until the child has opened its store, so the parent's store is certain to come
    // second.
    ASSERT_EQ(read(toParent[0], &held, 1), 1);
    EXPECT_EQ(held, 'w') << "the first copy may write";
    {
        PreferenceStore second = open();
        EXPECT_TRUE(second.sharedWithAnotherCopy());
        EXPECT_TRUE(second.readOnly());
        EXPECT_EQ(second.getInt("coins", 0), 3);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports.front().find("another copy"), std::string::npos) << reports.front();
        EXPECT_NE(second.playerNotice().find("Another copy"), std::string::npos);
        second.setInt("coins", 9);
        second.save();
        EXPECT_EQ(reports.size(), 1u);
    }
    char go = 'g';
    ASSERT_EQ(write(toChild[1], &go, 1), 1);
    int status = 0;
    // Waits for the child to end; only then is the folder free for the stores below.
    waitpid(child, &status, 0);
    EXPECT_EQ(PreferenceStore(dir).getInt("coins", 0), 3) << "the second copy wrote nothing";
    PreferenceStore after = open();
    EXPECT_FALSE(after.readOnly()) << "the folder is free once the first copy is gone";
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

}  // namespace
}  // namespace engine
