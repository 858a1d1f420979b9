// The portable number text must write and read exactly what the standard library's
// <charconv> does, so files and traces from the browser build match the desktop's.
#include "engine/core/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// Without a format argument, to_chars gives the shortest text that reads back to the same value. A
// "?" matches no number, so a failed conversion shows up as a mismatch.
std::string stdText(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : "?";
}
// The float overload is needed because shortest depends on the type: 0.2f is "0.2" as a float, but
// needs many more digits once widened to double.
std::string stdText(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : "?";
}
// A float arrives here widened to double, and asFloat says which type the text must read back to.
// The writer returns the end of its text and adds no terminator, so the string is built from the
// two pointers.
std::string portableText(double v, bool asFloat) {
    char buf[64];
    return std::string(buf, engine::writeShortestPortable(buf, buf + sizeof buf, v, asFloat));
}

TEST(NumberText, PortableWritingMatchesTheStandardLibrary) {
    // Covers both zeros, the smallest and largest doubles, infinities and the switch of notation:
    // 100 stays "100", while 1e8 is shorter as "1e+08".
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -1.0,
                              0.1,
                              0.02,
                              1.5,
                              100.0,
                              1e8,
                              123456789.0,
                              1e21,
                              1e22,
                              1.0 / 3.0,
                              2.0 / 3.0,
                              1e-5,
                              1.25e-7,
                              5e-324,
                              1.7976931348623157e308,
                              2.2250738585072014e-308,
                              58.5,
                              -3.75,
                              1234567.0,
                              1e15,
                              1e16,
                              12345678901234567890.0,
                              0.000123,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (double v : doubles) EXPECT_EQ(portableText(v, false), stdText(v)) << v;
    const float floats[] = {0.2f,   0.8f,  1.0f / 3.0f, 16.0f,  1e10f, 3.4028235e38f,
                            1e-45f, -2.5f, 0.3f,        12.75f, 1e7f,  123456.7f};
    for (float v : floats) EXPECT_EQ(portableText(v, true), stdText(v)) << v;

    // Values across every magnitude, from a fixed seed.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 20000; ++i) {
        const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
        // Asserts, so the first mismatch ends the test instead of repeating for thousands of
        // values.
        ASSERT_EQ(portableText(v, false), stdText(v)) << v;
        const float f = static_cast<float>(v);
        ASSERT_EQ(portableText(f, true), stdText(f)) << f;
    }
}

TEST(NumberText, PortableWritingRefusesABufferTooSmall) {
    char buf[3];
    // "0.125" needs five characters and only three fit. Refusal is told by returning the start of
    // the buffer, which a caller sees as empty text.
    EXPECT_EQ(engine::writeShortestPortable(buf, buf + sizeof buf, 0.125, false), buf);
}

TEST(NumberText, PortableReadingMatchesTheStandardLibrary) {
    // Many of these are only partly numbers: from_chars reads the longest valid start, takes no
    // leading plus or space, and knows no "0x" prefix.
    const char* inputs[] = {
        "0",      "-0",           "1.5",   "-2.25", "1e3", "1E-3",     "12abc", "1e",
        "1e+",    "1.",           ".5",    "-.5",   ".",   "-",        "",      "+1",
        " 1",     "0x10",         "inf",   "-inf",  "nan", "infinity", "1e999", "-1e999",
        "1e-999", "3.4028235e38", "0.1 2", "5e-1x", "007", "1.e2"};
    for (const char* text : inputs) {
        const std::string s(text);
        // No input reads as -42, so a reader that reports success without storing a value is
        // caught by the comparison below.
        double want = -42, got = -42;
        auto a = std::from_chars(s.data(), s.data() + s.size(), want);
        auto b = engine::readNumberPortable(s.data(), s.data() + s.size(), got, false);
        EXPECT_EQ(b.ec, a.ec) << '"' << s << '"';
        // Where reading stops matters as much as the value: "12abc" stops at 2, and "1e+" at 1,
        // because an exponent without digits is not taken.
        EXPECT_EQ(b.ptr - s.data(), a.ptr - s.data()) << '"' << s << '"';
        // Values are compared only after success, and NaN is left out because it never equals
        // itself.
        if (a.ec == std::errc{} && !std::isnan(want)) {
            EXPECT_EQ(got, want) << '"' << s << '"';
        }
    }
}

}  // namespace
