// A bitmap font of whole pixels, read from a font file of the content folder (the game ships
// fonts/pixel_font.json, written by tools/font/build_font.py). Every glyph is `height` texels
// high, from the top of a line to below the descenders, and has its own width and advance.
// Text is laid out in the font's texels and rendered at a whole number of screen pixels per
// texel, white on clear so a label's colour can tint it: the letters stay crisp at any size.
//
// The file (format 1): {"format": 1, "height": H, "baseline": B, "lineSpacing": L, "em": E,
// "fallback": code point, "glyphs": [[code point, width, advance, "hex bits"], ...]}; bits are
// hex digits row by row, top row first, each row padded to whole digits, leftmost pixel in the
// highest bit. A character the font lacks is drawn as the fallback glyph and reported once.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/registry.h"

namespace engine {

class Texture;

class PixelFont {
  public:
    struct Glyph {
        int width = 0;
        int advance = 0;
        std::vector<std::uint8_t> ink;  // width × height, row by row, 1 where the glyph is inked
    };
    /// One laid-out line: a run of the text's code points and its width in texels.
    struct Line {
        std::u32string text;
        int width = 0;
    };

    /// Reads a font document; null with an error naming the file and the place when it is not one.
    static std::shared_ptr<PixelFont> fromJson(const Json& doc, const std::string& name,
                                               std::string& error);

    /// Texels from the top of a line to below its descenders.
    int height() const { return height_; }
    /// Texels from one line's top to the next one's.
    int lineSpacing() const { return lineSpacing_; }
    /// The texels a label's font size stands for (its size in pixels / em = pixels per texel).
    int em() const { return em_; }
    /// Whether the font holds a glyph of its own for that code point.
    bool has(char32_t code) const { return glyphs_.count(code) != 0; }
    /// The glyph of a code point, or the fallback glyph (reported once per code point).
    const Glyph& glyph(char32_t code) const;
    /// Screen pixels per texel for a font size in pixels: the nearest whole number, at least 1.
    int scaleFor(int pixelSize) const;
    /// Splits UTF-8 text into lines at '\n' and, when maxWidth > 0, wherever a line would grow
    /// wider than maxWidth texels: at spaces, beside characters of scripts written without
    /// them (CJK), inside a word only when it is wider than the line on its own.
    std::vector<Line> layout(std::string_view text, int maxWidth) const;
    /// Renders laid-out lines, `scale` pixels per texel, each line aligned left (0), centred (1)
    /// or right (2); null when there is nothing to draw.
    std::shared_ptr<Texture> render(const std::vector<Line>& lines, int scale,
                                    int lineAlignment) const;

  private:
    int widthOf(std::u32string_view run) const;

    std::string name_;
    int height_ = 0, lineSpacing_ = 0, em_ = 1;
    std::unordered_map<char32_t, Glyph> glyphs_;
    const Glyph* fallback_ = nullptr;
    mutable std::set<char32_t> reported_;
};

/// Pixel fonts from font files of the content folder ("fonts/pixel_font.json").
template <>
struct AssetLoader<PixelFont> {
    static std::shared_ptr<PixelFont> load(Runtime& runtime, const std::filesystem::path& file,
                                           const std::string& name, std::string& error);
};

}  // namespace engine
