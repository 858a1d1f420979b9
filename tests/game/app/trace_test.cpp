/*
 * Checks the trace output, one JSON object per line, at three levels: appendTraceEvent and
 * appendJsonString, which append to a string, and TraceWriter, which sends events to a file. The
 * expected text is compared byte by byte, because field order and number spelling are part of the
 * format, and nlohmann::json then confirms for strings and numbers that an independent parser
 * reads the values back.
 */
#include "app/trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/test_runtime.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The append starts from an empty string, so the result is exactly the one line of this event.
std::string line(int frame, std::string_view ev, std::initializer_list<TraceField> fields) {
    std::string out;
    appendTraceEvent(out, frame, ev, fields);
    return out;
}

TEST(TraceFormat, FrameAndEventComeFirstThenFieldsInTheGivenOrder) {
    EXPECT_EQ(line(12, "ratio", {{"prev", 16}, {"cur", 8}}),
              "{\"f\":12,\"ev\":\"ratio\",\"prev\":16,\"cur\":8}\n");
    EXPECT_EQ(line(0, "hit", {}), "{\"f\":0,\"ev\":\"hit\"}\n");
    std::string owned = "Level1";
    std::size_t count = 3;
    // The lowest 64-bit value has no positive counterpart, so code that negates before printing
    // digits would overflow on it.
    std::int64_t big = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(line(7, "mix",
                   {{"z", true},
                    {"a", false},
                    {"name", owned},
                    {"view", std::string_view("v")},
                    {"n", count},
                    {"big", big},
                    {"x", 0.5f}}),
              "{\"f\":7,\"ev\":\"mix\",\"z\":true,\"a\":false,\"name\":\"Level1\",\"view\":\"v\","
              "\"n\":3,\"big\":-9223372036854775808,\"x\":0.5}\n");
}

struct Escape {
    std::string text;
    std::string json;
};
// Prints the escaped form, which keeps raw control characters out of the test output.
void PrintTo(const Escape& c, std::ostream* os) {
    *os << c.json;
}

class TraceEscaping : public ::testing::TestWithParam<Escape> {};

TEST_P(TraceEscaping, WritesValidJsonThatReadsBack) {
    std::string out;
    appendJsonString(out, GetParam().text);
    EXPECT_EQ(out, GetParam().json);
    nlohmann::json parsed = nlohmann::json::parse(out);  // throws if it is not JSON
    // A byte that is not valid UTF-8 is replaced by U+FFFD, so that text cannot come back as it
    // was and is compared by its JSON alone.
    if (GetParam().text.find('\xFF') == std::string::npos) {
        EXPECT_EQ(parsed.get<std::string>(), GetParam().text);
    }
}

// The length 10 is needed for the text with a zero byte, since a plain literal would end after
// "nul". Valid UTF-8 passes through unescaped.
INSTANTIATE_TEST_SUITE_P(
    Strings, TraceEscaping,
    ::testing::Values(Escape{"plain", "\"plain\""}, Escape{"say \"hi\"", R"("say \"hi\"")"},
                      Escape{"C:\\levels\\1", R"("C:\\levels\\1")"},
                      Escape{"two\nlines\r\n", R"("two\nlines\r\n")"},
                      Escape{"tab\there\b\f", R"("tab\there\b\f")"},
                      Escape{std::string("nul\0bell\x07\x7F", 10),
                             R"("nul\u0000bell\u0007\u007f")"},
                      Escape{"关卡一：分辨率", "\"关卡一：分辨率\""},
                      Escape{"emoji \xF0\x9F\x8E\xAE", "\"emoji \xF0\x9F\x8E\xAE\""},
                      Escape{"bad \xFF byte", R"("bad \ufffd byte")"}, Escape{"", "\"\""}));

TEST(TraceFormat, NumbersAreShortestAndRoundTrip) {
    struct Case {
        double value;
        const char* text;
    };
    // JSON has no infinity or NaN, so these become null. One third needs sixteen digits to read
    // back as the same double.
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {2.0, "2"},
        {0.1, "0.1"},
        {-3.25, "-3.25"},
        {1.0 / 3.0, "0.3333333333333333"},
        {1e21, "1e+21"},
        {1.5e-7, "1.5e-07"},
        {std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    for (const Case& c : cases) {
        std::string out = line(1, "n", {{"v", c.value}});
        EXPECT_EQ(out, std::string("{\"f\":1,\"ev\":\"n\",\"v\":") + c.text + "}\n") << c.text;
        // Null cannot be read as a double, so the way back is tried on finite values alone.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(nlohmann::json::parse(out)["v"].get<double>(), c.value) << c.text;
        }
    }
}

class TraceFileTest : public ::testing::Test {
  protected:
    std::string contents(const fs::path& path) {
        // Binary mode keeps line endings as they were written. A file that cannot be opened reads
        // as empty.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    testing_support::TempDir temp;
    fs::path dir = temp.path();
};

TEST_F(TraceFileTest, WritesLinesWhenFlushedAndWhenClosed) {
    fs::path path = dir / "run.trace";
    {
        TraceWriter trace(path);
        ASSERT_TRUE(trace.isOpen()) << trace.error();
        trace.event(0, "scene", {{"name", "Level1"}});
        EXPECT_EQ(contents(path), "") << "buffered until asked";
        trace.flush();
        EXPECT_EQ(contents(path), "{\"f\":0,\"ev\":\"scene\",\"name\":\"Level1\"}\n");
        // Not flushed by hand: the end of the scope destroys the writer, which must bring this
        // line to the file.
        trace.event(3, "pause", {{"value", true}});
    }
    EXPECT_EQ(contents(path),
              "{\"f\":0,\"ev\":\"scene\",\"name\":\"Level1\"}\n"
              "{\"f\":3,\"ev\":\"pause\",\"value\":true}\n");
}

TEST_F(TraceFileTest, LongRunsFlushOnTheirOwn) {
    fs::path path = dir / "run.trace";
    TraceWriter trace(path);
    // Each line has at least 48 bytes, so 5000 of them come to more than 200 KB, enough to make
    // the writer flush without being told.
    for (int frame = 0; frame < 5000; ++frame)
        trace.event(frame, "frame", {{"x", frame * 0.5}, {"y", -1.25}, {"ratio", 16}});
    // Read while the writer is still open, so closing cannot be what filled the file.
    EXPECT_FALSE(contents(path).empty());
}

TEST_F(TraceFileTest, UncreatableFileIsReported) {
    TraceWriter trace(dir / "no-such-folder" / "run.trace");
    EXPECT_FALSE(trace.isOpen());
    EXPECT_NE(trace.error().find("no-such-folder/run.trace: cannot create"), std::string::npos)
        << trace.error();
    trace.event(0, "hit", {});  // harmless
    trace.flush();
}

}  // namespace
}  // namespace app
