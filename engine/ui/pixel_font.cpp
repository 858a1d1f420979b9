/*
 * Parses a bitmap font from JSON, breaks text into lines measured in font texels and paints them
 * into a white-on-clear texture. fromJson accepts a document whole or not at all: the first fault
 * gives null and a message. Measuring, wrapping and painting look characters up through glyph(),
 * so a missing character takes the fallback's width everywhere. Lines from layout go to render,
 * which enlarges each texel to a square block of scale pixels.
 */
#include "engine/ui/pixel_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/scene_loader.h"
#include "engine/core/utf8.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
// Glyphs and lines beyond these are a broken file, not a font.
constexpr int kMaxGlyphSide = 256;
// The largest picture a label may become; bigger requests are drawn at a smaller scale.
constexpr int kMaxTextureSide = 8192;

// Pads to at least four digits, so 0x41 becomes U+0041 while 0x1F600 keeps its five.
std::string codeName(char32_t code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code));
    return buffer;
}

// Scripts written without spaces between words: a line may break beside any of their
// characters (CJK ideographs and syllables, their punctuation and full-width forms).
bool writtenWithoutSpaces(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// Marks that must not begin a line (they close what stands before them) or end one.
bool closesPhrase(char32_t c) {
    return std::u32string_view(U"，。、：；！？）」』】》〉,.:;!?)]}%").find(c) !=
           std::u32string_view::npos;
}
bool opensPhrase(char32_t c) {
    return std::u32string_view(U"（「『【《〈([{").find(c) != std::u32string_view::npos;
}

// Whether a line may end just before position k of the paragraph.
bool mayBreakBefore(std::u32string_view p, std::size_t k) {
    // Needs 0 < k < p.size(), since it reads the character on each side of the break.
    const char32_t before = p[k - 1], at = p[k];
    if (at == U' ' || before == U' ') return true;
    // This test must precede the script test: full-width marks such as U+FF0C and U+300C also lie
    // in the ranges of writtenWithoutSpaces and would otherwise allow a break on their wrong side.
    if (closesPhrase(at) || opensPhrase(before)) return false;
    return writtenWithoutSpaces(at) || writtenWithoutSpaces(before);
}

// Both bounds are inclusive and are checked before narrowing to int. out is written only on
// success, and doc must already be known to be an object.
bool readInt(const Json& doc, const char* key, int lo, int hi, int& out, const std::string& name,
             std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_number_integer() || it->get<long long>() < lo ||
        it->get<long long>() > hi) {
        error = name + ": \"" + key + "\" must be a whole number from " + std::to_string(lo) +
                " to " + std::to_string(hi) +
                (it == doc.end() ? std::string(", it is missing") : ", got " + describeJson(*it));
        return false;
    }
    out = static_cast<int>(it->get<long long>());
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::shared_ptr<PixelFont> PixelFont::fromJson(const Json& doc, const std::string& name,
                                               std::string& error) {
    if (!doc.is_object()) {
        error = name + ": a pixel font is a JSON object, got " + describeJson(doc);
        return nullptr;
    }
    auto font = std::make_shared<PixelFont>();
    font->name_ = name;
    int format = 0, fallback = 0;
    // The height has to be read before the glyphs, because it fixes how many digits each one
    // needs. The lower bound of 1 on em keeps scaleFor from dividing by zero.
    if (!readInt(doc, "format", 1, 1, format, name, error) ||
        !readInt(doc, "height", 1, kMaxGlyphSide, font->height_, name, error) ||
        !readInt(doc, "lineSpacing", 1, kMaxGlyphSide, font->lineSpacing_, name, error) ||
        !readInt(doc, "em", 1, kMaxGlyphSide, font->em_, name, error) ||
        !readInt(doc, "fallback", 0, 0x10FFFF, fallback, name, error))
        return nullptr;
    auto list = doc.find("glyphs");
    if (list == doc.end() || !list->is_array()) {
        error = name + ": \"glyphs\" must be a list of [code point, width, advance, \"hex bits\"]";
        return nullptr;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& g = (*list)[i];
        const std::string where = name + ": glyphs[" + std::to_string(i) + "]: ";
        if (!g.is_array() || g.size() != 4 || !g[0].is_number_integer() ||
            !g[1].is_number_integer() || !g[2].is_number_integer() || !g[3].is_string()) {
            error = where + "expected [code point, width, advance, \"hex bits\"], got " +
                    describeJson(g);
            return nullptr;
        }
        const long long code = g[0].get<long long>(), width = g[1].get<long long>(),
                        advance = g[2].get<long long>();
        if (code < 0 || code > 0x10FFFF || width < 0 || width > kMaxGlyphSide || advance < 0 ||
            advance > kMaxGlyphSide) {
            error = where + "code point, width or advance out of range in " + describeJson(g);
            return nullptr;
        }
        const std::string& bits = g[3].get_ref<const std::string&>();
        // Each row is padded to whole hex digits: a width of 5 takes (5 + 3) / 4 = 2 digits, so a
        // font 10 texels high expects 20. A glyph of width 0 expects none.
        const std::size_t rowDigits = static_cast<std::size_t>((width + 3) / 4);
        if (bits.size() != rowDigits * static_cast<std::size_t>(font->height_)) {
            error = where + "expected " + std::to_string(rowDigits * font->height_) +
                    " hex digits (" + std::to_string(font->height_) + " rows of " +
                    std::to_string(rowDigits) + "), got " + std::to_string(bits.size());
            return nullptr;
        }
        Glyph glyph;
        glyph.width = static_cast<int>(width);
        glyph.advance = static_cast<int>(advance);
        glyph.ink.assign(static_cast<std::size_t>(width * font->height_), 0);
        for (int y = 0; y < font->height_; ++y)
            for (int x = 0; x < glyph.width; ++x) {
                const int digit = hexDigit(bits[y * rowDigits + x / 4]);
                if (digit < 0) {
                    error = where + "\"" + bits.substr(y * rowDigits + x / 4, 1) +
                            "\" is not a hex digit";
                    return nullptr;
                }
                // The leftmost texel is the digit's highest bit. For x = 5 the digit is the row's
                // second and the shift is 3 - 1 = 2, so a digit of 4 inks that texel.
                glyph.ink[static_cast<std::size_t>(y * width + x)] = (digit >> (3 - x % 4)) & 1;
            }
        // emplace leaves an existing entry alone and reports false, which is how a repeated code
        // point is caught.
        if (!font->glyphs_.emplace(static_cast<char32_t>(code), std::move(glyph)).second) {
            error = where + codeName(static_cast<char32_t>(code)) + " is given twice";
            return nullptr;
        }
    }
    auto fb = font->glyphs_.find(static_cast<char32_t>(fallback));
    if (fb == font->glyphs_.end()) {
        error =
            name + ": the fallback " + codeName(static_cast<char32_t>(fallback)) + " has no glyph";
        return nullptr;
    }
    // This points into the font's own map. Rehashing does not move the elements, but a copied
    // PixelFont would still point into the original's map.
    font->fallback_ = &fb->second;
    return font;
}

// insert reports true only the first time a code is added, which limits the warning to one per
// character and font. The last line needs fallback_ to be set, as fromJson does before it hands
// out a font.
const PixelFont::Glyph& PixelFont::glyph(char32_t code) const {
    if (auto it = glyphs_.find(code); it != glyphs_.end()) return it->second;
    if (reported_.insert(code).second)
        log::warning(name_ + ": no glyph for " + codeName(code) +
                     ", drawn as the replacement mark (run tools/font/build_font.py)");
    return *fallback_;
}

int PixelFont::scaleFor(int pixelSize) const {
    // Halves round up: with em 10, size 24 gives 2 and size 25 gives 3. Size 4 would round to 0
    // and is raised to 1.
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(pixelSize) / em_)));
}

// The last glyph counts with its width instead of its advance, so the gap after it is left out.
// Three letters of advance 6 and width 5 measure 6 + 6 + 5 = 17.
int PixelFont::widthOf(std::u32string_view run) const {
    int w = 0;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const Glyph& g = glyph(run[i]);
        w += i + 1 < run.size() ? g.advance : std::max(g.width, 0);
    }
    return w;
}

std::vector<PixelFont::Line> PixelFont::layout(std::string_view text, int maxWidth) const {
    std::vector<Line> lines;
    const std::u32string all = decodeUtf8(text);
    // Trailing spaces are dropped before measuring, so they do not shift centred or right-aligned
    // lines.
    auto emit = [&](std::u32string_view run) {
        while (!run.empty() && run.back() == U' ') run.remove_suffix(1);
        lines.push_back({std::u32string(run), widthOf(run)});
    };
    std::size_t paragraphStart = 0;
    // The comparison includes all.size() so that empty text gives one empty line and "a\n" gives
    // "a" followed by an empty line.
    while (paragraphStart <= all.size()) {
        std::size_t paragraphEnd = all.find(U'\n', paragraphStart);
        if (paragraphEnd == std::u32string::npos) paragraphEnd = all.size();
        std::u32string_view p(all.data() + paragraphStart, paragraphEnd - paragraphStart);
        if (!p.empty() && p.back() == U'\r') p.remove_suffix(1);
        if (maxWidth <= 0 || widthOf(p) <= maxWidth) {
            emit(p);
        } else {
            std::size_t start = 0;
            while (start < p.size()) {
                std::size_t end = p.size(), lastBreak = 0;
                int advanced = 0;
                for (std::size_t i = start; i < p.size(); ++i) {
                    // The break is noted before the width test, so the character that overflows
                    // may itself start the next line.
                    if (i > start && mayBreakBefore(p, i)) lastBreak = i;
                    const Glyph& g = glyph(p[i]);
                    // With advance 6, width 5 and maxWidth 17, the third letter ends at 12 + 5 =
                    // 17 and fits, while the fourth would reach 23 and breaks. Spaces never force
                    // a break, as emit trims them. Requiring i > start puts at least one character
                    // on each line; without it a glyph wider than maxWidth would loop forever.
                    if (i > start && p[i] != U' ' && advanced + g.width > maxWidth) {
                        // With no break noted on this line lastBreak is still 0, and the word is
                        // cut at the overflowing character.
                        end = lastBreak > start ? lastBreak : i;
                        break;
                    }
                    advanced += g.advance;
                }
                emit(p.substr(start, end - start));
                // Spaces at the break are skipped, so a wrapped line does not begin with them;
                // those that open a paragraph are kept.
                start = end;
                while (start < p.size() && p[start] == U' ') ++start;
            }
        }
        paragraphStart = paragraphEnd + 1;
    }
    return lines;
}

std::shared_ptr<Texture> PixelFont::render(const std::vector<Line>& lines, int scale,
                                           int lineAlignment) const {
    int width = 0;
    for (const Line& l : lines) width = std::max(width, l.width);
    if (lines.empty() || width <= 0 || scale <= 0) return nullptr;
    const int height = static_cast<int>(lines.size() - 1) * lineSpacing_ + height_;
    // The cap uses whole division: a text 3000 texels wide allows 8192 / 3000 = 2, so scale 4
    // drops to 2. A side above 8192 texels gives 0, and nothing is rendered.
    scale = std::min(scale, kMaxTextureSide / std::max(width, height));
    if (scale <= 0) return nullptr;
    const int w = width * scale, h = height * scale;
    std::vector<Argb> pixels(static_cast<std::size_t>(w) * h, 0);
    const Argb white = packArgb(255, 255, 255);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        // For a width of 20 and a line of 11, the start is 0, 4 or 9 for left, centre and right.
        int pen = (width - line.width) * std::clamp(lineAlignment, 0, 2) / 2;
        const int top = static_cast<int>(li) * lineSpacing_;
        for (char32_t c : line.text) {
            const Glyph& g = glyph(c);
            for (int y = 0; y < height_; ++y)
                for (int x = 0; x < g.width; ++x) {
                    // A glyph may be wider than its advance and reach past the measured line
                    // width. Without the second test its ink would run into the next pixel row.
                    if (!g.ink[static_cast<std::size_t>(y * g.width + x)] || pen + x >= width)
                        continue;
                    for (int sy = 0; sy < scale; ++sy) {
                        // Only inked texels are written, so when lineSpacing is smaller than the
                        // height a line does not erase the one above it.
                        Argb* row = &pixels[static_cast<std::size_t>((top + y) * scale + sy) * w];
                        std::fill_n(row + (pen + x) * scale, scale, white);
                    }
                }
            pen += g.advance;
        }
    }
    return std::make_shared<Texture>(w, h, std::move(pixels));
}

// The document is read by its content name, so the file path argument goes unused.
std::shared_ptr<PixelFont> AssetLoader<PixelFont>::load(Runtime& runtime,
                                                        const std::filesystem::path&,
                                                        const std::string& name,
                                                        std::string& error) {
    Json doc;
    if (!SceneLoader::readJsonFile(runtime, name, doc, error)) return nullptr;
    return PixelFont::fromJson(doc, name, error);
}

}  // namespace engine
