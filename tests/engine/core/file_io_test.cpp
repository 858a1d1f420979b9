/*
 * Exercises limited reads, all-or-nothing writes and the recognition of temporary names against
 * real files and two system devices. Each test first lays out files and folders with plain
 * streams, then calls the function under test and checks both its result and what is on disk. The
 * read and write tests walk a table of cases in order over one shared folder, so a later case sees
 * what earlier ones wrote. An empty optional means success throughout, and a filled one carries
 * the failure.
 */
#include "engine/core/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/test_runtime.h"

namespace engine::files {
namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
  protected:
    void write(const fs::path& file, const std::string& bytes) {
        // The stream is a temporary that dies at the end of this statement, so the bytes are
        // flushed and the file is closed before the caller goes on.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Lists only the top level of the folder, by bare file name, in whatever order the system
    // gives.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        return out;
    }
    // Must stay declared before dir: members are initialized in this order, and dir asks temp for
    // its path.
    testing_support::TempDir temp;
    fs::path dir = temp.path();
};

TEST_F(FileIo, ReadsStopAtTheLimitWhateverTheSource) {
    write(dir / "ten", "0123456789");
    fs::create_directory(dir / "folder");
    struct Case {
        const char* what;
        fs::path file;
        std::size_t limit;
        std::optional<ReadFailure> failure;
    };
    const std::vector<Case> cases = {
        {"a file within its limit", dir / "ten", 10, std::nullopt},
        {"a file one byte past its limit", dir / "ten", 9, ReadFailure::TooLarge},
        {"a missing file", dir / "none", 10, ReadFailure::Missing},
        {"a file below a missing folder", dir / "none/ten", 10, ReadFailure::Missing},
        {"a folder", dir / "folder", 10, ReadFailure::Unreadable},
        // A device tells no size and never ends: the read must stop by itself.
        {"an endless device", "/dev/zero", 4 * kMiB, ReadFailure::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts filled so that a failed read has to clear it and a good one has to replace it,
        // not append to it.
        std::string text = "old";
        const auto failed = readLimited(c.file, c.limit, text);
        // An assertion, because the branch below dereferences c.failure, which must hold a value
        // whenever the read failed.
        ASSERT_EQ(failed.has_value(), c.failure.has_value());
        if (failed) {
            EXPECT_EQ(failed->failure, *c.failure);
            EXPECT_FALSE(failed->reason.empty());
            EXPECT_TRUE(text.empty());
        } else {
            EXPECT_EQ(text, "0123456789");
        }
    }
    EXPECT_EQ(tooLargeReason(16 * kMiB), "larger than 16 MiB");
}

TEST_F(FileIo, AWriteLandsWholeOrLeavesTheOldFileAndNoTemporary) {
    write(dir / "plain", "old");
    fs::create_directory(dir / "folder");
    struct Case {
        const char* what;
        fs::path target;
        bool succeeds;
    };
    const std::vector<Case> cases = {
        {"a new file", dir / "new", true},
        {"over an old file", dir / "plain", true},
        {"into a missing folder", dir / "none/file", false},
        {"below a plain file", dir / "plain/file", false},
        {"over a folder", dir / "folder", false},
        {"over a device", "/dev/null", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto failed = writeAtomically(c.target, "new bytes");
        EXPECT_EQ(!failed, c.succeeds) << failed.value_or("");
        if (c.succeeds) {
            EXPECT_EQ(read(c.target), "new bytes");
        }
        if (failed) {
            EXPECT_NE(failed->find(c.target.filename().string()), std::string::npos);
        }
    }
    // The refused write must leave the folder a folder. The scan after it covers every case at
    // once, since it runs when all of them are done.
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    for (const std::string& name : names())
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "left behind: " << name;
}

TEST_F(FileIo, TemporaryNamesAreKnownForTheirTargetOnly) {
    const fs::path target = dir / "prefs.txt";
    // A match needs the target's whole file name followed by ".tmp"; the numbers after it are
    // optional, and another file's temporary or another suffix does not count.
    EXPECT_TRUE(isTemporaryOf(target, dir / "prefs.txt.tmp-123-4"));
    EXPECT_TRUE(isTemporaryOf(target, dir / "prefs.txt.tmp"));
    EXPECT_FALSE(isTemporaryOf(target, dir / "prefs.txt"));
    EXPECT_FALSE(isTemporaryOf(target, dir / "settings.json.tmp-1-0"));
    EXPECT_FALSE(isTemporaryOf(target, dir / "prefs.txt.damaged-1"));
}

}  // namespace
}  // namespace engine::files
