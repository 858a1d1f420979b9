#include "engine/ui/pixel_font.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/render/texture.h"

namespace {

using engine::Json;
using engine::PixelFont;

// A tiny font, two rows high: "a" is one texel wide, space one, "W" three, "中" two; every
// glyph advances one texel more than it is wide except "中", which advances by its width.
Json tinyFont() {
    return Json::parse(R"({"format": 1, "height": 2, "baseline": 2, "lineSpacing": 3, "em": 2,
        "fallback": 63, "glyphs": [
          [97, 1, 2, "88"], [32, 1, 2, "00"], [87, 3, 4, "ae"], [20013, 2, 2, "c4"],
          [63, 1, 2, "80"], [65292, 1, 1, "40"]]})");
}

std::shared_ptr<PixelFont> load(const Json& doc) {
    std::string error;
    auto f = PixelFont::fromJson(doc, "fonts/tiny.json", error);
    EXPECT_TRUE(f) << error;
    return f;
}

std::vector<std::string> lineTexts(const std::vector<PixelFont::Line>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        std::string s;
        for (char32_t c : l.text) s += c < 0x80 ? static_cast<char>(c) : '#';
        out.push_back(s);
    }
    return out;
}

TEST(PixelFont, LinesBreakAtSpacesBesideCjkAndInsideAWordOnlyWhenItAloneIsTooWide) {
    auto font = load(tinyFont());
    struct Case {
        const char* text;
        int maxWidth;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"aa aa", 0, {"aa aa"}},            // no width: one line
        {"aa aa", 9, {"aa aa"}},            // 2+2+2+2+1 fits exactly
        {"aa aa", 8, {"aa", "aa"}},         // breaks at the space, which is dropped
        {"aa   aa", 3, {"aa", "aa"}},       // runs of spaces vanish at the break
        {"aaaaa", 5, {"aaa", "aa"}},        // a word wider than the line is cut
        {"a\naa", 0, {"a", "aa"}},          // '\n' always starts a line
        {"a\n\na", 0, {"a", "", "a"}},      // an empty line keeps its place
        {"中中中", 4, {"##", "#"}},         // CJK breaks between any two characters
        {"中中，中", 4, {"#", "##", "#"}},  // ... but never before a closing comma
        {"a中", 2, {"a", "#"}},             // and beside a Latin word
        {"", 0, {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineTexts(font->layout(c.text, c.maxWidth)), c.lines)
            << '"' << c.text << "\" in " << c.maxWidth;
    // A line's width counts the last glyph's ink, not its advance.
    EXPECT_EQ(font->layout("aW", 0)[0].width, 2 + 3);
    EXPECT_EQ(font->layout("a   ", 0)[0].width, 1);  // trailing spaces do not count
}

TEST(PixelFont, RendersWholeBlocksOfPixelsAlignedPerLine) {
    auto font = load(tinyFont());
    auto tex = font->render(font->layout("W\na", 0), 3, 1);  // centred, 3 pixels per texel
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 3 * 3);
    EXPECT_EQ(tex->height(), (3 + 2) * 3);
    const engine::Argb ink = engine::packArgb(255, 255, 255), clear = 0;
    // "W" = rows 101 / 111; "a" = one inked column, centred under it: texel column 1.
    const char* expected[] = {"101", "111", "...", "010", "010"};
    for (int ty = 0; ty < 5; ++ty)
        for (int tx = 0; tx < 3; ++tx)
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x) {
                    const bool inked = expected[ty][tx] == '1';
                    ASSERT_EQ(tex->pixel(tx * 3 + x, ty * 3 + y), inked ? ink : clear)
                        << "texel " << tx << "," << ty;
                }
    EXPECT_FALSE(font->render(font->layout("   ", 0), 2, 0));  // nothing to draw
}

TEST(PixelFont, ScaleIsTheNearestWholeNumberOfPixelsPerTexel) {
    auto font = load(tinyFont());  // em 2
    const std::pair<int, int> cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {0, 1}, {-4, 1}};
    for (auto [pixels, scale] : cases) EXPECT_EQ(font->scaleFor(pixels), scale) << pixels;
}

TEST(PixelFont, AMissingCharacterIsDrawnAsTheFallbackAndReportedOnce) {
    auto font = load(tinyFont());
    engine::LogCapture log;
    auto lines = font->layout("z z", 0);
    font->render(lines, 1, 0);
    EXPECT_EQ(lines[0].width, 2 + 2 + 1);  // as wide as "? ?"
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains("fonts/tiny.json: no glyph for U+007A"));
}

TEST(PixelFont, BrokenFilesNameTheFileAndThePlace) {
    struct Case {
        const char* edit;  // a JSON merge patch over the tiny font
        const char* message;
    };
    const Case cases[] = {
        {R"({"format": 2})", "\"format\" must be a whole number from 1 to 1"},
        {R"({"height": null})", "\"height\" must be a whole number"},
        {R"({"em": 0})", "\"em\" must be a whole number from 1"},
        {R"({"glyphs": {}})", "\"glyphs\" must be a list"},
        {R"({"glyphs": [[97, 1, 2]]})", "glyphs[0]: expected [code point, width, advance"},
        {R"({"glyphs": [[97, 1, 2, "8"]]})", "glyphs[0]: expected 2 hex digits"},
        {R"({"glyphs": [[97, 1, 2, "8x"]]})", "glyphs[0]: \"x\" is not a hex digit"},
        {R"({"glyphs": [[97, -1, 2, ""]]})", "glyphs[0]: code point, width or advance out"},
        {R"({"glyphs": [[63, 1, 2, "80"], [63, 1, 2, "80"]]})", "glyphs[1]: U+003F is given twice"},
        {R"({"glyphs": [[97, 1, 2, "88"]]})", "the fallback U+003F has no glyph"},
    };
    for (const Case& c : cases) {
        Json doc = tinyFont();
        doc.merge_patch(Json::parse(c.edit));
        std::string error;
        EXPECT_FALSE(PixelFont::fromJson(doc, "fonts/tiny.json", error)) << c.edit;
        EXPECT_NE(error.find("fonts/tiny.json: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(PixelFont, TheShippedFontHoldsPrintableAsciiAndSetsCapitalsOnTheUnifontBaseline) {
    std::ifstream in(RESOLUTE_SOURCE_DIR "/content/fonts/pixel_font.json");
    ASSERT_TRUE(in);
    auto font = load(Json::parse(in));
    for (char32_t c = 0x20; c < 0x7F; ++c) EXPECT_TRUE(font->has(c)) << static_cast<char>(c);
    EXPECT_TRUE(font->has(U'\uFFFD'));
    // Our capitals and Unifont's glyphs share the baseline: the lowest inked row of "H" is
    // the row above the baseline, and digits keep one advance so a running timer stays put.
    const auto& h = font->glyph(U'H');
    int lowest = -1;
    for (int y = 0; y < font->height(); ++y)
        for (int x = 0; x < h.width; ++x)
            if (h.ink[y * h.width + x]) lowest = y;
    EXPECT_EQ(lowest, 13);
    for (char32_t d = U'0'; d <= U'9'; ++d)
        EXPECT_EQ(font->glyph(d).advance, font->glyph(U'0').advance);
}

TEST(Utf8, DecodingTurnsEachIllFormedByteIntoTheReplacementMark) {
    EXPECT_EQ(engine::decodeUtf8("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"),
              U"a\u00E9\u4E2D\U0001F600");
    EXPECT_EQ(engine::decodeUtf8("a\xFF"
                                 "b\xE4\xB8"),
              U"a\uFFFDb\uFFFD\uFFFD");
    EXPECT_EQ(engine::decodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // no surrogates
}

}  // namespace
