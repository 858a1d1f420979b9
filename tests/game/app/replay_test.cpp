/*
 * Checks the text replay format from both ends: parseReplay turns a string into events or an
 * error, loadReplay does the same from a path, ReplayWriter produces such files, and ReplayCursor
 * deals the events out frame by frame. Comparisons use whole ReplayEvent values, source line
 * included, and whole error messages, so a reworded message fails here. The tests that write
 * replays share a fixture with a temporary folder, and they let the writer go out of scope before
 * they read its file back.
 */
#include "app/replay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/test_runtime.h"

namespace app {
namespace {

using Kind = ReplayEvent::Kind;
namespace fs = std::filesystem;

// Fields an action does not use get zeros, so comparing whole events also checks what the parser
// leaves in them. The line stays 0 for events that never came from text, which the round-trip test
// relies on.
ReplayEvent ev(int frame, Kind kind, float x = 0, float y = 0, bool down = false,
               std::string name = {}, int line = 0) {
    return ReplayEvent{frame, kind, x, y, down, std::move(name), line};
}

TEST(ReplayParse, ReadsEveryAction) {
    // The text gathers what the format tolerates: a byte order mark, blank lines, comments with
    // and without indent, a tab between words, a CRLF ending, trailing spaces and a last line
    // without a newline.
    const std::string text =
        "\xEF\xBB\xBF# a hand-written replay\n"
        "0 move 1 0\n"
        "\n"
        "   # indented comment\n"
        "0\tjump   down\r\n"
        "3 jump up\n"
        "3 scaleup\n"
        "4 scaledown\n"
        "5 move -0.25 +1e-1\n"
        "6 pointer down 960 540.5\n"
        "7 pointer move -12 3\n"
        "8 pointer up 970 541\n"
        "9 key down Left Shift  \n"
        "9 key up #\n"
        "9 pad down dpdown\n"
        "9 pad up  a \n"
        "10 quit";  // no final newline
    std::string error;
    auto events = parseReplay(text, "demo.replay", error);
    // The list is dereferenced below, so a failed parse has to end the test here.
    ASSERT_TRUE(events) << error;
    const std::vector<ReplayEvent> expected{
        ev(0, Kind::Move, 1, 0, false, {}, 2),
        ev(0, Kind::Jump, 0, 0, true, {}, 5),
        ev(3, Kind::Jump, 0, 0, false, {}, 6),
        ev(3, Kind::ScaleUp, 0, 0, false, {}, 7),
        ev(4, Kind::ScaleDown, 0, 0, false, {}, 8),
        ev(5, Kind::Move, -0.25f, 0.1f, false, {}, 9),
        ev(6, Kind::PointerDown, 960, 540.5f, true, {}, 10),
        ev(7, Kind::PointerMove, -12, 3, true, {}, 11),
        ev(8, Kind::PointerUp, 970, 541, false, {}, 12),
        ev(9, Kind::Key, 0, 0, true, "Left Shift", 13),
        ev(9, Kind::Key, 0, 0, false, "#", 14),
        ev(9, Kind::Pad, 0, 0, true, "dpdown", 15),
        ev(9, Kind::Pad, 0, 0, false, "a", 16),
        ev(10, Kind::Quit, 0, 0, false, {}, 17),
    };
    EXPECT_EQ(*events, expected);
    EXPECT_TRUE(error.empty());
}

TEST(ReplayParse, EmptyAndCommentOnlyTextsAreEmptyReplays) {
    // A text without events still gives a value, an empty list; having no value is how failure is
    // told.
    for (const char* text : {"", "\n\n", "# nothing yet\n   \n"}) {
        std::string error;
        auto events = parseReplay(text, "empty.replay", error);
        ASSERT_TRUE(events) << error;
        EXPECT_TRUE(events->empty());
    }
}

// One rejected input and the complete message it must give. The text ends at its first zero byte,
// so a case cannot contain one.
struct BadReplay {
    const char* text;
    const char* message;
};
// Names each case after its input, readable on one line.
void PrintTo(const BadReplay& c, std::ostream* os) {
    // GoogleTest finds this function by argument-dependent lookup, so it has to stay in the
    // namespace of BadReplay.
    for (const char* p = c.text; *p; ++p) {
        // Where char is signed, the byte FF would become -1 and print as ffffffff; as an unsigned
        // char it is 255 and prints as ff.
        unsigned char byte = static_cast<unsigned char>(*p);
        // Tested before the control range, because a newline (0x0A) is also below 0x20 and would
        // come out as a hex code.
        if (byte == '\n')
            *os << "\\n";
        else if (byte < 0x20 || byte >= 0x7F)
            *os << "\\x" << std::hex << static_cast<int>(byte) << std::dec;
        else
            *os << *p;
    }
}

class ReplayParseError : public ::testing::TestWithParam<BadReplay> {};

// A failure gives no value and fills the error with file, line and problem, compared in full.
TEST_P(ReplayParseError, NamesFileLineAndProblem) {
    std::string error;
    auto events = parseReplay(GetParam().text, "demo.replay", error);
    EXPECT_FALSE(events);
    EXPECT_EQ(error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReplayParseError,
    ::testing::Values(
        BadReplay{"0 move 0 0\n7 jmp", "demo.replay:2: unknown action \"jmp\""},
        BadReplay{"1 Jump down", "demo.replay:1: unknown action \"Jump\""},
        BadReplay{"# start\n9 quit\n\n5 quit",
                  "demo.replay:4: frame 5 is before frame 9 of line 2"},
        BadReplay{"-1 quit",
                  "demo.replay:1: frame \"-1\" is not a whole number from 0 to 16777215"},
        BadReplay{"-0 quit",
                  "demo.replay:1: frame \"-0\" is not a whole number from 0 to 16777215"},
        BadReplay{"1.5 quit",
                  "demo.replay:1: frame \"1.5\" is not a whole number from 0 to 16777215"},
        BadReplay{"99999999999 quit",
                  "demo.replay:1: frame \"99999999999\" is not a whole number from 0 to 16777215"},
        BadReplay{"jump down",
                  "demo.replay:1: frame \"jump\" is not a whole number from 0 to 16777215"},
        BadReplay{"12", "demo.replay:1: missing action after frame 12"},
        BadReplay{"1 move 1.5 0", "demo.replay:1: move needs two numbers in [-1, 1]"},
        BadReplay{"1 move 0 -1.01", "demo.replay:1: move needs two numbers in [-1, 1]"},
        BadReplay{"1 move 0", "demo.replay:1: move needs two numbers in [-1, 1]"},
        BadReplay{"1 move 0 0 0", "demo.replay:1: move needs two numbers in [-1, 1]"},
        BadReplay{"1 move nan 0", "demo.replay:1: move needs two numbers in [-1, 1]"},
        BadReplay{"1 move 0,5 0", "demo.replay:1: move needs two numbers in [-1, 1]"},
        BadReplay{"1 move +-1 0", "demo.replay:1: move needs two numbers in [-1, 1]"},
        BadReplay{"1 jump", "demo.replay:1: jump needs \"down\" or \"up\""},
        BadReplay{"1 jump sideways", "demo.replay:1: jump needs \"down\" or \"up\""},
        BadReplay{"1 jump down now", "demo.replay:1: jump needs \"down\" or \"up\""},
        BadReplay{"1 scaleup down", "demo.replay:1: scaleup takes no arguments"},
        BadReplay{"1 scaledown 2", "demo.replay:1: scaledown takes no arguments"},
        BadReplay{"1 quit now", "demo.replay:1: quit takes no arguments"},
        BadReplay{"1 pointer click 3 4",
                  "demo.replay:1: pointer needs \"down\", \"move\" or \"up\" and two numbers "
                  "(window pixels)"},
        BadReplay{"1 pointer down 3",
                  "demo.replay:1: pointer down needs two numbers (window pixels)"},
        BadReplay{"1 pointer up 3 inf",
                  "demo.replay:1: pointer up needs two numbers (window pixels)"},
        BadReplay{"1 key press A", "demo.replay:1: key needs \"down\" or \"up\" and a key name"},
        BadReplay{"1 pad press a",
                  "demo.replay:1: pad needs \"down\" or \"up\" and a controller button name"},
        BadReplay{"1 pad up",
                  "demo.replay:1: pad needs a controller button name after \"down\" or \"up\""},
        BadReplay{"1 pad down Left Shift",
                  "demo.replay:1: pad button name \"Left Shift\" is not one word of letters"},
        BadReplay{"1 key down   ", "demo.replay:1: key needs a key name after \"down\" or \"up\""},
        BadReplay{"1 key down A\x01"
                  "B",
                  "demo.replay:1: key name holds control characters"},
        BadReplay{"1 jump down\n2 key down \xFF",
                  "demo.replay:2: the line is not valid UTF-8 text"}));

// The part in brackets is the system's wording for a file that does not exist.
TEST(ReplayLoad, MissingFileNamesThePath) {
    std::string error;
    EXPECT_FALSE(loadReplay("/nonexistent/solution.replay", error));
    EXPECT_EQ(error, "/nonexistent/solution.replay: cannot open (No such file or directory)");
}

class ReplayFileTest : public ::testing::Test {
  protected:
    // Must stay above dir: members are initialised in declaration order, and dir is read from
    // temp.
    testing_support::TempDir temp;
    fs::path dir = temp.path();
};

TEST_F(ReplayFileTest, WriterOutputParsesBackToTheSameEvents) {
    // The floats are awkward to print on purpose: tiny, large, negative zero and fractions without
    // an exact binary form. They must come back as the same float. Pointer moves are recorded with
    // down = true because the parser sets it so.
    const std::vector<ReplayEvent> recorded{
        ev(0, Kind::Move, 0.1f, -1),
        ev(0, Kind::Move, 1e-5f, -0.0f),
        ev(0, Kind::Jump, 0, 0, true),
        ev(2, Kind::Jump, 0, 0, false),
        ev(2, Kind::ScaleUp),
        ev(3, Kind::ScaleDown),
        ev(4, Kind::PointerDown, 1234.5678f, 0.333333f, true),
        ev(4, Kind::PointerMove, -3.5f, 1e7f, true),
        ev(5, Kind::PointerUp, 7, 8, false),
        ev(6, Kind::Key, 0, 0, true, "Left Shift"),
        ev(6, Kind::Key, 0, 0, false, "é"),
        ev(7, Kind::Pad, 0, 0, true, "leftshoulder"),
        ev(7, Kind::Pad, 0, 0, false, "leftshoulder"),
        ev(900000, Kind::Quit),
    };
    fs::path path = dir / "run.replay";
    {
        // The inner scope destroys the writer, and with it closes the file, before loadReplay
        // opens the same path.
        ReplayWriter writer(path);
        ASSERT_TRUE(writer.isOpen()) << writer.error();
        for (const auto& e : recorded) EXPECT_TRUE(writer.write(e)) << e.line;
    }
    std::string error;
    auto events = loadReplay(path, error);
    ASSERT_TRUE(events) << error;
    ASSERT_EQ(events->size(), recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        // A copy, so that its line can be cleared: loaded events know their line in the file,
        // while the recorded ones hold 0. That the line was set at all is checked first.
        ReplayEvent got = (*events)[i];
        EXPECT_GT(got.line, 0);
        got.line = 0;
        EXPECT_EQ(got, recorded[i]) << "event " << i;
    }
}

TEST_F(ReplayFileTest, WriterRefusesEventsThatWouldNotPlayBack) {
    fs::path path = dir / "run.replay";
    {
        ReplayWriter writer(path);
        // This accepted event sets the lowest frame allowed from here on, so 4 is refused next and
        // 6 is fine.
        ASSERT_TRUE(writer.write(ev(5, Kind::Quit)));
        EXPECT_FALSE(writer.write(ev(4, Kind::Quit))) << "frames never go back";
        // The same limits as in the parser: a move outside [-1, 1] or a coordinate that is not
        // finite could be written but not read back.
        EXPECT_FALSE(writer.write(ev(6, Kind::Move, 1.5f, 0)));
        EXPECT_FALSE(writer.write(ev(6, Kind::PointerMove, std::nanf(""), 0)));
        EXPECT_FALSE(writer.write(ev(6, Kind::Key, 0, 0, true, "")));
        // Written as it is, this name would end its line early and add a second event, "7 quit".
        EXPECT_FALSE(writer.write(ev(6, Kind::Key, 0, 0, true, "A\n7 quit")));
        // The parser skips spaces before a name, so " A" would come back as "A".
        EXPECT_FALSE(writer.write(ev(6, Kind::Key, 0, 0, true, " A")));
        EXPECT_FALSE(writer.write(ev(6, Kind::Pad, 0, 0, true, "a\n7 quit")));
        // A refusal does not put the writer in a failed state; later events are still taken.
        EXPECT_TRUE(writer.write(ev(6, Kind::Jump, 0, 0, true)));
    }
    std::string error;
    auto events = loadReplay(path, error);
    ASSERT_TRUE(events) << error;
    // The two accepted events and nothing of the refused ones. The first is a quit, so a quit need
    // not come last in a file.
    ASSERT_EQ(events->size(), 2u);
    EXPECT_EQ((*events)[1].kind, Kind::Jump);
}

TEST_F(ReplayFileTest, WriterThatCannotCreateItsFileSaysSo) {
    ReplayWriter writer(dir / "missing-folder" / "run.replay");
    EXPECT_FALSE(writer.isOpen());
    // Searches for a fragment because the path begins with the temporary folder, which differs
    // from run to run.
    EXPECT_NE(writer.error().find("missing-folder/run.replay: cannot create"), std::string::npos)
        << writer.error();
    writer.write(ev(0, Kind::Quit));  // harmless
}

TEST(ReplayCursorTest, HandsOutEachFrameInOrder) {
    // The list has to outlive the cursor and stay unchanged, as the cursor hands out views into
    // it.
    const std::vector<ReplayEvent> events{ev(0, Kind::Move, 1, 0), ev(0, Kind::Jump, 0, 0, true),
                                          ev(2, Kind::Jump),       ev(5, Kind::ScaleUp),
                                          ev(5, Kind::ScaleDown),  ev(9, Kind::Quit)};
    ReplayCursor cursor(events);
    EXPECT_EQ(cursor.lastFrame(), 9);

    auto frame0 = cursor.take(0);
    ASSERT_EQ(frame0.size(), 2u);
    EXPECT_EQ(frame0.data(), events.data()) << "views the list, copies nothing";
    EXPECT_TRUE(cursor.take(1).empty());
    auto frame2 = cursor.take(2);
    ASSERT_EQ(frame2.size(), 1u);
    EXPECT_EQ(frame2[0].kind, Kind::Jump);
    EXPECT_TRUE(cursor.take(2).empty()) << "a frame is handed out once";

    // Frames 3 to 6 were skipped: their events come with the next call rather than vanish.
    auto late = cursor.take(7);
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[0].kind, Kind::ScaleUp);
    EXPECT_EQ(late[1].kind, Kind::ScaleDown);
    // The quit of frame 9 is still waiting, since take(7) stops at events up to frame 7.
    EXPECT_FALSE(cursor.finished());
    EXPECT_EQ(cursor.take(9).size(), 1u);
    EXPECT_TRUE(cursor.finished());
    EXPECT_TRUE(cursor.take(10).empty());

    // Without events the last frame is -1, below any frame the parser accepts.
    EXPECT_EQ(ReplayCursor({}).lastFrame(), -1);
}

}  // namespace
}  // namespace app
