// The pixel fonts of text labels, loaded per content path through the asset cache and kept
// while the interface lives. Text is rendered into textures, white so a label's colour can
// tint it, at a whole number of screen pixels per font texel so the letters stay crisp.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine {

class PixelFont;
class Runtime;
class Texture;

class FontCache {
  public:
    /// The font every label uses unless it names another (content/fonts/).
    static constexpr const char* kDefaultFont = "fonts/pixel_font.json";

    explicit FontCache(Runtime& runtime);
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// The font at a content path, loaded on first use; null (with one error logged per path)
    /// when it cannot be read.
    std::shared_ptr<PixelFont> font(const std::string& contentPath);
    /// Renders UTF-8 text in white at the whole scale nearest to pixelSize, wrapped at
    /// wrapWidth pixels (0: one line per '\n'), lines aligned left (0), centred (1) or right
    /// (2); null for empty text or when the font is missing.
    std::shared_ptr<Texture> render(const std::string& contentPath, int pixelSize,
                                    const std::string& text, int wrapWidth, int lineAlignment = 0);
    /// The size in pixels the text would take unwrapped.
    Vec2 measure(const std::string& contentPath, int pixelSize, const std::string& text);

  private:
    Runtime& runtime_;
    std::map<std::string, std::shared_ptr<PixelFont>> fonts_;
    std::map<std::string, bool> failed_;
};

}  // namespace engine
